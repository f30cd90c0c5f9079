#pragma once

#include <QAbstractListModel>
#include <QPointer>

class CustomWidget;

// The keys the installed widgets declare: one row per widget and declared name, in the
// widgets' order and the manifest's order, with whether the keyring holds a value and whether
// the user is replacing it. The keyring state is the pane's to set; a row that stays across a
// rebuild keeps it.
class WidgetKeyList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        TitleRole, // Markdown: the key's readable label
        SubtitleRole, // Markdown: "NAME · used by TITLE", outside text escaped
        PlainRole, // a plain setting, shown as typed
        IsSetRole,
        EditingRole,
        BusyRole, // a keyring call for the row is under way
    };
    Q_ENUM(Role)

    struct Row {
        QPointer<CustomWidget> widget;
        QString widgetId;
        QString widgetTitle;
        QString name;
        bool isSet = false;
        bool editing = false;
        bool busy = false;
        QString identity() const { return widgetId + QLatin1Char('\n') + name; }
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row>& rows() const { return m_rows; }
    // Replaces the rows; rows whose widget and name were there before keep their state. The
    // identities of the rows that are new are returned.
    QStringList setRows(QList<Row> rows);

    int find(const QString& identity) const;
    const Row* at(int row) const { return row >= 0 && row < m_rows.size() ? &m_rows.at(row) : nullptr; }
    // Changes one row's state in place.
    void update(int row, bool isSet, bool editing, bool busy);

private:
    QList<Row> m_rows;
};
