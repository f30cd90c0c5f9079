#pragma once

#include "Custom/WidgetContent.h"

#include <QAbstractListModel>
#include <QQmlEngine>

// The rows of a widget list, or the tiles of its stats, as a model: the list view asks only for
// the rows it shows. A list handed over as a value would be turned into a script array each
// time a delegate reads its row, which costs the UI thread a frame at a few dozen rows.
class WidgetItemsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WidgetContent content READ content WRITE setContent NOTIFY contentChanged)
    // Lists the content's tiles instead of its rows.
    Q_PROPERTY(bool tiles READ tiles WRITE setTiles NOTIFY contentChanged)
    Q_PROPERTY(int count READ count NOTIFY contentChanged)

public:
    explicit WidgetItemsModel(QObject* parent = nullptr);

    const WidgetContent& content() const { return m_content; }
    void setContent(const WidgetContent& content);
    bool tiles() const { return m_tiles; }
    void setTiles(bool tiles);
    int count() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void contentChanged();

private:
    WidgetContent m_content;
    bool m_tiles = false;
};
