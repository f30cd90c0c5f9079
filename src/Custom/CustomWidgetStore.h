#pragma once

#include "Custom/CustomWidget.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QtQml/qqmllist.h>
#include <QTimer>

// The widget folders under ~/.halvane/widgets as CustomWidget objects, kept current by
// rescanning, each run on its refresh interval by a one-second scheduler. Main thread only.
class CustomWidgetStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<CustomWidget> widgets READ widgetList NOTIFY widgetsChanged)

public:
    explicit CustomWidgetStore(CustomWidget::Clock clock = {}, QObject* parent = nullptr);

    const QList<CustomWidget*>& widgets() const { return m_widgets; }
    // The same list as the views read it: read-only, it changes only by rescanning.
    QQmlListProperty<CustomWidget> widgetList();
    Q_INVOKABLE CustomWidget* widget(const QString& id) const;

    // Seeds the examples once per user, scans and starts the scheduler. Called once.
    void start();

    // Re-reads the widgets folder; the list is republished only when membership, order or
    // identity changed. Unchanged folders keep their objects.
    Q_INVOKABLE void scan();

    // One scheduler step: a rescan when the last one is over 2 s old, then every due widget
    // that isn't running is run.
    void tick(const QDateTime& now);
    void tick() { tick(now()); }

    Q_INVOKABLE void runAll();

signals:
    void widgetsChanged();

private:
    QDateTime now() const;
    CustomWidget* rebuild(const QString& name, const QString& dir, const QDateTime& newest);

    QList<CustomWidget*> m_widgets;
    QTimer m_timer;
    QDateTime m_lastScan;
    CustomWidget::Clock m_clock;
};
