#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QUuid>

// One committed calculator answer.
struct QuickToolsResult {
    QUuid id;
    QString input; // the line as typed
    QString output; // the answer shown
    bool operator==(const QuickToolsResult&) const = default;
};

// The committed answers as the tab lists them, newest first: rows are inserted at the top and
// dropped at the bottom.
// Not final: the QML module registers it as an anonymous type.
class QuickToolsHistory : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { InputRole = Qt::UserRole + 1,
                OutputRole };

    explicit QuickToolsHistory(QObject* parent = nullptr)
        : QAbstractListModel(parent)
    {
    }

    const QList<QuickToolsResult>& items() const { return m_items; }
    void prepend(const QuickToolsResult& result, int limit);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<QuickToolsResult> m_items;
};
