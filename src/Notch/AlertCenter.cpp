/*
 * Turns due reminders and nearby meetings into a queue of banners and carries out what their
 * buttons do. A timer drives check, which first drops expired alerts, then reads the host's
 * sources and hands what falls in its time windows to post. Post filters by id, so an item found
 * again at later checks is still raised once. The buttons' closures and expiry both end in
 * dismiss, which takes the alert off the queue and remembers its id, and queueChanged has the
 * views read the first alert again.
 */
#include "Notch/AlertCenter.h"

#include "Platform/Media/SystemSound.h"
#include "Support/Fmt.h"

#include <QDesktopServices>
#include <QPointer>

#include <cmath>

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

QString shortTime(const QDateTime& at) { return Fmt::date(at, Fmt::DateStyle::none, Fmt::DateStyle::shortStyle); }

} // namespace

void AlertHost::playSound(const QString& name) { SystemSound::play(name); }

void AlertHost::openUrl(const QUrl& url) { QDesktopServices::openUrl(url); }

AlertCenter::AlertCenter(QObject* parent)
    : AlertCenter(
        *[] {
            // A function-local static lives until the program ends, so the reference kept in
            // m_host outlasts the center. Its base-class sources answer no value, so check raises
            // nothing from it.
            static AlertHost system;
            return &system;
        }(),
        parent)
{
}

AlertCenter::AlertCenter(AlertHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    m_timer.setInterval(CheckMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
}

void AlertCenter::start()
{
    m_timer.start();
    // The repeating timer first fires after a full interval, so a separate shot makes the early
    // check. With this as its context, it is dropped if the center goes first.
    QTimer::singleShot(FirstCheckMs, this, [this] { check(); });
}

void AlertCenter::post(const Alert& alert)
{
    if (m_handled.contains(alert.id))
        return;
    // A queued alert is not in m_handled yet, so the queue needs its own look; the copy already
    // there stays as it was posted.
    for (const Alert& queued : std::as_const(m_queue))
        if (queued.id == alert.id)
            return;
    m_queue.append(alert);
    emit queueChanged();
    // Only an alert that becomes the shown one sounds; those joining behind it wait silently.
    if (m_queue.size() == 1)
        m_host.playSound(QStringLiteral("Glass"));
}

void AlertCenter::dismiss(const QString& id)
{
    // Remembered even when no such alert is queued, so a later post with this id is ignored as
    // well.
    m_handled.insert(id);
    const qsizetype removed = m_queue.removeIf([&id](const Alert& a) { return a.id == id; });
    if (removed)
        emit queueChanged();
    if (!m_queue.isEmpty())
        m_host.playSound(QStringLiteral("Tink"));
}

void AlertCenter::run(const QString& alertId, const QString& actionId)
{
    for (const Alert& alert : std::as_const(m_queue)) {
        if (alert.id != alertId)
            continue;
        for (const AlertAction& action : alert.actions)
            if (action.id == actionId && action.run) {
                const auto job = action.run; // the action may dismiss its own alert
                job();
                // The job may have changed the queue, so neither loop may go on after it.
                return;
            }
    }
}

void AlertCenter::check(const QDateTime& now)
{
    // Ids are collected first because dismiss removes from the queue this loop walks.
    QStringList expired;
    for (const Alert& alert : std::as_const(m_queue))
        if (alert.expires && *alert.expires < now)
            expired << alert.id;
    for (const QString& id : std::as_const(expired))
        dismiss(id);

    if (const auto items = m_host.reminders()) {
        for (const AlertReminder& item : *items) {
            if (!item.hasTime || !item.due)
                continue;
            const qint64 since = item.due->secsTo(now);
            // Raised from the due second until just under half an hour later: due at 10:00, it is
            // posted at 10:29:59 but no longer at 10:30.
            if (since >= 0 && since < 1800)
                post(reminderAlert(item));
        }
    }
    const auto events = m_host.meetings();
    if (!events)
        return;
    for (const AlertMeeting& event : *events) {
        if (event.allDay)
            continue;
        const qint64 s = now.secsTo(event.start);
        // Positive before the start, negative after it: from 120 s ahead to 299 s past. The late
        // end stays inside the 300 s expiry set in meetingAlert, so no meeting is posted already
        // expired.
        if (s > -300 && s <= 120)
            post(meetingAlert(event, now));
    }
}

Alert AlertCenter::reminderAlert(const AlertReminder& item)
{
    Alert alert;
    // The due time is part of the id, so a reminder moved to another time counts as a new alert
    // even after the old one was handled.
    alert.id = QStringLiteral("reminder-%1-%2").arg(item.id).arg(item.due ? item.due->toSecsSinceEpoch() : 0);
    alert.icon = QStringLiteral("checklist");
    alert.tint = item.color;
    alert.title = item.title;
    alert.subtitle = QStringLiteral("Reminder") + kDot + (item.due ? shortTime(*item.due) : QString());
    if (!item.list.isEmpty())
        alert.subtitle += kDot + item.list;
    // The buttons hold the center weakly and a copy of the item's own operations.
    QPointer<AlertCenter> self(this);
    const QString id = alert.id;
    const auto snooze = item.snooze;
    const auto complete = item.complete;
    // Each button runs the item's operation before dismissing, and even if the center is gone;
    // with an empty operation it only dismisses.
    alert.actions = {
        {QStringLiteral("snooze"), QStringLiteral("In 10 min"), false,
         [self, id, snooze] {
             if (snooze)
                 snooze(10);
             if (self)
                 self->dismiss(id);
         }},
        {QStringLiteral("done"), QStringLiteral("Done"), true,
         [self, id, complete] {
             if (complete)
                 complete();
             if (self)
                 self->dismiss(id);
         }},
    };
    return alert;
}

QString AlertCenter::meetingStatus(qint64 s)
{
    // Rounds up before the start and down after it: 61 s gives 2 min, 31 s gives 1 min, 30 down to
    // -59 is now, and -179 gives 2 min ago.
    if (s > 30)
        return QStringLiteral("Starts in %1 min").arg(qint64(std::ceil(double(s) / 60)));
    if (s > -60)
        return QStringLiteral("Starting now");
    return QStringLiteral("Started %1 min ago").arg(-s / 60);
}

Alert AlertCenter::meetingAlert(const AlertMeeting& event, const QDateTime& now)
{
    Alert alert;
    alert.id = QStringLiteral("event-%1-%2").arg(event.id).arg(event.start.toSecsSinceEpoch());
    alert.icon = event.joinURL ? QStringLiteral("video.fill") : QStringLiteral("calendar");
    alert.tint = event.color;
    alert.title = event.title;
    alert.subtitle = meetingStatus(now.secsTo(event.start)) + kDot + shortTime(event.start) + QChar(0x2013)
        + shortTime(event.end);
    alert.expires = event.start.addSecs(300);
    QPointer<AlertCenter> self(this);
    const QString id = alert.id;
    alert.actions << AlertAction{QStringLiteral("dismiss"), QStringLiteral("Dismiss"), false, [self, id] {
                                     if (self)
                                         self->dismiss(id);
                                 }};
    if (const auto link = event.joinURL)
        alert.actions << AlertAction{QStringLiteral("join"), QStringLiteral("Join"), true, [self, id, link] {
                                         // Opening the link goes through the center's host, so
                                         // without the center this button does nothing at all.
                                         if (!self)
                                             return;
                                         self->m_host.openUrl(*link);
                                         self->dismiss(id);
                                     }};
    return alert;
}

AlertBannerItem AlertCenter::currentItem() const
{
    const Alert* alert = current();
    if (!alert)
        return {};
    // With three alerts queued, more is 2. The close button starts on and the loop turns it off at
    // a dismiss action, so a meeting's banner has none while a reminder's keeps it.
    AlertBannerItem item{alert->id, alert->icon, alert->tint, alert->title, alert->subtitle, {}, true, count() - 1};
    for (const AlertAction& a : alert->actions) {
        item.actions << AlertButton{a.id, a.title, a.prominent};
        item.closeButton = item.closeButton && a.id != QLatin1String("dismiss");
    }
    return item;
}
