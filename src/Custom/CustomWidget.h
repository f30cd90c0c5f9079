#pragma once

#include "Custom/WidgetAction.h"
#include "Custom/WidgetContent.h"
#include "Custom/WidgetLive.h"
#include "Custom/WidgetManifest.h"
#include "Support/VisibleText.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>

#include <functional>
#include <optional>

class Defaults;

// The short note under a widget after one of its buttons ran: its text and whether it went well.
struct WidgetToast {
    Q_GADGET
    Q_PROPERTY(QString text READ shownText CONSTANT FINAL)
    Q_PROPERTY(bool ok MEMBER ok CONSTANT FINAL)

public:
    QString text;
    bool ok = true;
    bool operator==(const WidgetToast&) const = default;
    QString shownText() const { return VisibleText::shown(text); }
};

// One widget folder: its manifest, the view and live activity of its last output, its
// buttons, and the runs of its script (refreshes and button clicks). Lives on the main thread.
// QML reads the content, live activity, actions and toast as typed values; the live activity and
// the toast read blank while there is none (`hasLive`, `hasToast`).
class CustomWidget final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString widgetId READ id CONSTANT FINAL)
    Q_PROPERTY(QString dir READ dir CONSTANT FINAL)
    Q_PROPERTY(QString title READ shownTitle NOTIFY manifestChanged FINAL)
    Q_PROPERTY(QString icon READ icon NOTIFY manifestChanged FINAL)
    Q_PROPERTY(QString refresh READ refresh NOTIFY manifestChanged FINAL)
    Q_PROPERTY(WidgetContent content READ content NOTIFY contentChanged FINAL)
    Q_PROPERTY(bool hasLive READ hasLive NOTIFY liveChanged FINAL)
    Q_PROPERTY(WidgetLive live READ liveValue NOTIFY liveChanged FINAL)
    Q_PROPERTY(bool liveDismissed READ liveDismissed WRITE setLiveDismissed NOTIFY liveDismissedChanged FINAL)
    Q_PROPERTY(QDateTime lastRun READ lastRunDate NOTIFY lastRunChanged FINAL)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged FINAL)
    Q_PROPERTY(QList<WidgetAction> actions READ actions NOTIFY actionsChanged FINAL)
    Q_PROPERTY(QString busyAction READ busyAction NOTIFY busyActionChanged FINAL)
    Q_PROPERTY(bool hasToast READ hasToast NOTIFY toastChanged FINAL)
    Q_PROPERTY(WidgetToast toast READ toastValue NOTIFY toastChanged FINAL)

public:
    using Clock = std::function<QDateTime()>;

    using Toast = WidgetToast;

    static constexpr int ToastLength = 120;
    static constexpr int ToastMs = 3500;

    // `defaults` holds which widgets' live activities the user dismissed.
    CustomWidget(Defaults& defaults, const QString& id, const QString& dir, const WidgetManifest& manifest,
                 const QDateTime& modified, Clock clock = {}, QObject* parent = nullptr);

    QString id() const { return m_id; }
    QString dir() const { return m_dir; }
    const WidgetManifest& manifest() const { return m_manifest; }
    QString title() const { return m_manifest.title; }
    // The title as it is shown, its hidden characters marked (VisibleText).
    QString shownTitle() const { return VisibleText::shown(m_manifest.title); }
    QString icon() const { return m_manifest.icon.value_or(QString()); }
    QString refresh() const { return m_manifest.refresh.value_or(QString()); }
    const WidgetContent& content() const { return m_content; }
    const std::optional<WidgetLive>& live() const { return m_live; }
    bool liveDismissed() const { return m_liveDismissed; }
    const std::optional<QDateTime>& lastRun() const { return m_lastRun; }
    bool running() const { return m_running; }
    const QList<WidgetAction>& actions() const { return m_actions; }
    QString busyAction() const { return m_busyAction; }
    const std::optional<Toast>& toast() const { return m_toast; }
    QDateTime manifestModified() const { return m_manifestModified; }

    void setManifest(const WidgetManifest& manifest, const QDateTime& modified);
    void setContent(const WidgetContent& content);
    void setLive(const std::optional<WidgetLive>& live);
    void setLiveDismissed(bool dismissed);
    void setLastRun(const std::optional<QDateTime>& when);
    void setActions(const QList<WidgetAction>& actions);

    // The seconds between refreshes: the manifest's "refresh", or 60.
    double interval() const;

    // Starts one refresh run in the background; the result arrives on the main thread.
    Q_INVOKABLE void run();

    // Runs the script for one button; `item` is the list row's key (none for a widget button).
    // A widget performs one action at a time: a click while one is busy is ignored.
    void perform(const WidgetAction& action, const std::optional<QString>& item);

    // The same from a view: the action is found among the widget's buttons or the row's.
    Q_INVOKABLE void perform(const QString& actionId, const QVariant& item = {});

    // A button a view drew, as the view got it: also reaches the rows of a list inside a stack
    // and rows without a key, which the id alone can't find.
    Q_INVOKABLE void performAction(const WidgetAction& action, const QVariant& item = {});

    // "item|id": the busy key a view compares with `busyAction`.
    static QString busyKey(const QString& actionId, const std::optional<QString>& item);

    bool hasLive() const { return m_live.has_value(); }
    WidgetLive liveValue() const { return m_live.value_or(WidgetLive{}); }
    QDateTime lastRunDate() const { return m_lastRun.value_or(QDateTime()); }
    bool hasToast() const { return m_toast.has_value(); }
    Toast toastValue() const { return m_toast.value_or(Toast{}); }

signals:
    void manifestChanged();
    void contentChanged();
    void liveChanged();
    void liveDismissedChanged();
    void lastRunChanged();
    void runningChanged();
    void actionsChanged();
    void busyActionChanged();
    void toastChanged();

private:
    void setRunning(bool running);
    // Takes whether the stored list dismisses this widget's live activity, announcing a change.
    void takeLiveDismissed();
    // Shows a run's parsed output; false when a later run was started meanwhile.
    bool apply(quint64 serial, const WidgetContent& content, const std::optional<WidgetLive>& live,
               const QList<WidgetAction>& actions);
    // The end of a run whose output shows: running off, the time it ran, and a dismissed live
    // activity forgotten once the output has none.
    void finishRun();
    void setBusyAction(const QString& key);
    void show(const QString& text, bool ok);
    void applyReply(const QString& output, const WidgetAction& action);
    QDateTime now() const;
    static double intervalOf(const WidgetManifest& manifest);

    // Output up to this many characters is parsed where it arrives, longer output on a worker.
    static constexpr qsizetype InlineParseLimit = 16 * 1024;

    Defaults& m_defaults;
    QString m_id;
    QString m_dir;
    WidgetManifest m_manifest;
    double m_interval; // parsed once per manifest: the scheduler asks after every run
    WidgetContent m_content;
    std::optional<WidgetLive> m_live;
    bool m_liveDismissed = false;
    std::optional<QDateTime> m_lastRun;
    bool m_running = false;
    quint64 m_runs = 0; // runs started; only the latest one's output is shown
    QList<WidgetAction> m_actions;
    // The output of the run shown, while nothing else has set what shows since.
    std::optional<QString> m_shownOutput;
    QString m_busyAction;
    std::optional<Toast> m_toast;
    QDateTime m_manifestModified;
    Clock m_clock;
};
