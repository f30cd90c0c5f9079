#pragma once

#include "Notch/CommandBar.h"

#include <QObject>
#include <QString>

// The command bar of the open notch: whether it shows and what the user typed. While it is open
// the open notch shows the bar in place of its tabs. The catalogue of entries and their ranking
// build on this same store; `refresh()` is where they re-rank.
class CommandStore : public QObject, public CommandBar {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)

public:
    explicit CommandStore(QObject* parent = nullptr);

    bool isOpen() const override { return m_isOpen; }
    QString query() const override { return m_query; }
    // Every assignment re-ranks, even an unchanged text (the catalogue may have moved on).
    void setQuery(const QString& query) override;
    int selected() const { return m_selected; }
    void setSelected(int index);

    // Shows the bar with `query` typed, the first result selected.
    Q_INVOKABLE void open(const QString& query) override;
    // Hides the bar, empties the query and stops a pending lookup; every way of closing the
    // bar goes through here.
    Q_INVOKABLE void close() override;
    Q_INVOKABLE void toggle();
    // Re-ranks the results for the current query.
    virtual void refresh();

signals:
    void isOpenChanged();
    void queryChanged();
    void selectedChanged();
    void refreshed();

protected:
    // Cancels a lookup still running for the last query (none in the bare bar).
    virtual void cancelPending() { }

private:
    bool m_isOpen = false;
    QString m_query;
    int m_selected = 0;
};
