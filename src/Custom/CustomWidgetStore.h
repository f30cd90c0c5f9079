#pragma once

#include "Custom/CustomWidget.h"

#include <QDateTime>
#include "Support/FolderWatch.h"
#include <QList>
#include <QObject>
#include <QtQml/qqmllist.h>
#include <QTimer>

class Defaults;

// The widget folders under ~/.halvane/widgets as CustomWidget objects, kept current by
// rescanning, each run on its refresh interval by the scheduler. The scheduler's tick comes when
// the first widget falls due, and a rescan (at most one per 2 s) when something in the folders
// changed; nothing wakes in between. Main thread only.
class CustomWidgetStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<CustomWidget> widgets READ widgetList NOTIFY widgetsChanged)

public:
    // On the settings it reads and writes, and hands the widgets it makes.
    explicit CustomWidgetStore(Defaults& defaults, CustomWidget::Clock clock = {}, QObject* parent = nullptr);

    const QList<CustomWidget*>& widgets() const { return m_widgets; }
    // The same list as the views read it: read-only, it changes only by rescanning.
    QQmlListProperty<CustomWidget> widgetList();
    Q_INVOKABLE CustomWidget* widget(const QString& id) const;

    // Seeds the examples once per user, scans and starts the scheduler. Called once.
    void start();

    // Re-reads the widgets folder; the list is republished only when membership, order or
    // identity changed. Unchanged folders keep their objects.
    Q_INVOKABLE void scan();

    // One scheduler step: a rescan when the last one is over 2 s old (unless the folders are all
    // watched, whose changes rescan by themselves), then every due widget that isn't running is
    // run.
    void tick(const QDateTime& now);
    void tick() { tick(now()); }

    Q_INVOKABLE void runAll();

signals:
    void widgetsChanged();

private:
    QDateTime now() const;
    CustomWidget* rebuild(const QString& name, const QString& dir, const QDateTime& newest);

    // Arms the tick for the moment the first widget that isn't running falls due.
    void schedule();
    // Watches the widgets folder, each widget's folder and their direct entries.
    void watch();
    void folderChanged();

    Defaults& m_defaults;
    QList<CustomWidget*> m_widgets;
    QTimer m_timer{this}; // the next tick
    QTimer m_rescan{this}; // a rescan after a change in the folders
    PathWatcher* m_watcher = nullptr;
    bool m_watchingAll = false; // every path watch() wants is watched
    QDateTime m_lastScan;
    CustomWidget::Clock m_clock;
};
