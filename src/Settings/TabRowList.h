#pragma once

#include "Notch/NotchTab.h"

#include <QAbstractListModel>
#include <QPointer>

class CustomWidget;

// The rows of the notch's tab list in the settings: one per tab, in the notch's order. A new
// order is published as row moves, so rows keep their views (and hover) across a move.
class TabRowList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TitleRole, // Markdown, outside text escaped
        SubtitleRole, // "Custom widget" for a widget's tab, else empty
        SymbolRole,
        IsWidgetRole,
        ShownRole, // the tab isn't hidden
        CanMoveUpRole,
        CanMoveDownRole,
        WidgetRole, // the CustomWidget, or null
    };
    Q_ENUM(Role)

    struct Row {
        NotchTab tab;
        QPointer<CustomWidget> widget;
        QString title;
        QString symbol;
        bool shown = true;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row>& rows() const { return m_rows; }
    QList<NotchTab> tabs() const;
    void setRows(const QList<Row>& rows);

private:
    QList<Row> m_rows;
};
