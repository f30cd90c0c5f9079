/*
 * Runs an AlertCenter against a host that serves reminders and meetings from plain lists and
 * records the sounds played and links opened. A test fills the lists, calls check() with a chosen
 * time and reads the queue, then presses buttons through run(). Because the time is an argument,
 * limits are tested to the second without waiting. The center remembers the alerts it has handled,
 * so each test begins with a fresh Rig.
 */
#include "Notch/AlertCenter.h"
#include "TestHome.h"

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0));

struct Rig : AlertHost {
    QStringList sounds;
    QList<AlertReminder> reminderList;
    QList<AlertMeeting> meetingList;
    bool remindersAllowed = true;
    bool calendarAllowed = true;
    QList<QUrl> opened;
    // Declared after the lists and flags, which therefore exist before the center is given its
    // host.
    AlertCenter center{*this};

    void playSound(const QString& name) override { sounds << name; }
    void openUrl(const QUrl& url) override { opened << url; }
    std::optional<QList<AlertReminder>> reminders() override
    {
        // No value means access is refused, while an empty list means access with nothing due. The
        // list is read afresh on each call, so a test can change it between two checks.
        return remindersAllowed ? std::optional(reminderList) : std::nullopt;
    }
    std::optional<QList<AlertMeeting>> meetings() override
    {
        return calendarAllowed ? std::optional(meetingList) : std::nullopt;
    }
};

// Leaves the snooze and complete callbacks unset; a test that presses those buttons sets them
// first.
AlertReminder reminder(const QString& id, const QDateTime& due, bool hasTime = true)
{
    AlertReminder r;
    r.id = id;
    r.title = QStringLiteral("Call back");
    r.due = due;
    r.hasTime = hasTime;
    r.list = QStringLiteral("Work");
    r.color = Qt::red;
    return r;
}

AlertMeeting meeting(const QString& id, const QDateTime& start, bool link = false)
{
    AlertMeeting m;
    m.id = id;
    m.title = QStringLiteral("Standup");
    m.start = start;
    m.end = start.addSecs(1800);
    m.color = Qt::blue;
    if (link)
        m.joinURL = QUrl(QStringLiteral("https://meet.example.com/abc"));
    return m;
}

// Alerts made with the same id count as the same alert to post(), whatever else they hold.
Alert plain(const QString& id) { return Alert{id, QStringLiteral("bell"), Qt::white, id, QString(), {}, {}}; }

} // namespace

class TestAlertCenter : public QObject {
    Q_OBJECT

private slots:
    // The order of the dismissals matters: "a" has to go while "b" still waits, or there would be
    // no next alert to sound for.
    void queueAndSounds()
    {
        Rig rig;
        rig.center.post(plain("a"));
        rig.center.post(plain("b"));
        rig.center.post(plain("a")); // queued already
        QCOMPARE(rig.center.count(), 2);
        QCOMPARE(rig.sounds, QStringList{"Glass"}); // only the first into an empty queue
        rig.center.dismiss("a");
        QCOMPARE(rig.sounds.last(), QStringLiteral("Tink")); // one left: the next comes up
        rig.center.dismiss("b");
        QCOMPARE(rig.sounds.size(), 2); // the last one goes silently
        rig.center.post(plain("a")); // handled in this run: never again
        QCOMPARE(rig.center.count(), 0);
        QCOMPARE(rig.sounds.size(), 2);
    }

    // The window is half open: a reminder alerts from its due second until 1799 s later. The
    // date-only row is due 10 s ago, well inside the window, so only the missing time keeps it
    // out.
    void reminderWindow_data()
    {
        QTest::addColumn<int>("dueOffset"); // seconds relative to now
        QTest::addColumn<bool>("hasTime");
        QTest::addColumn<bool>("alerted");
        QTest::newRow("due exactly now") << 0 << true << true;
        QTest::newRow("due 1799 s ago") << -1799 << true << true;
        QTest::newRow("due 1800 s ago") << -1800 << true << false;
        QTest::newRow("due in the future") << 60 << true << false;
        QTest::newRow("date only") << -10 << false << false;
    }

    void reminderWindow()
    {
        QFETCH(int, dueOffset);
        QFETCH(bool, hasTime);
        Rig rig;
        rig.reminderList << reminder("r1", kNow.addSecs(dueOffset), hasTime);
        rig.center.check(kNow);
        // QTEST fetches the expected value from the "alerted" column itself, so that column needs
        // no QFETCH.
        QTEST(rig.center.count() == 1, "alerted");
    }

    void reminderAlertAndButtons()
    {
        Rig rig;
        AlertReminder r = reminder("r1", kNow.addSecs(-60));
        int snoozedFor = 0;
        int completed = 0;
        r.snooze = [&](int minutes) { snoozedFor = minutes; };
        r.complete = [&] { ++completed; };
        // The list stores a copy, so both callbacks must be set on r before this.
        rig.reminderList << r;
        rig.center.check(kNow);
        const Alert alert = rig.center.queue().first();
        // The due time is part of the id, which is how a snoozed reminder becomes a different
        // alert below.
        QCOMPARE(alert.id, QStringLiteral("reminder-r1-%1").arg(kNow.addSecs(-60).toSecsSinceEpoch()));
        QVERIFY(alert.subtitle.startsWith(QStringLiteral("Reminder \u00B7 ")));
        QVERIFY(alert.subtitle.endsWith(QStringLiteral(" \u00B7 Work")));
        QCOMPARE(alert.actions.size(), 2);
        QCOMPARE(alert.actions.at(0).title, QStringLiteral("In 10 min"));
        QVERIFY(alert.actions.at(1).prominent);
        rig.center.run(alert.id, "snooze");
        QCOMPARE(snoozedFor, 10);
        QCOMPARE(rig.center.count(), 0);
        // Still listed at the next check: the handled id keeps it from alerting again.
        rig.center.check(kNow.addSecs(10));
        QCOMPARE(rig.center.count(), 0);
        // Snoozed to a new due time: a new id, a new alert.
        rig.reminderList.first().due = kNow.addSecs(600);
        // Checked at the new due second, the first one inside the window. Only due was changed, so
        // the entry still has its callbacks for "done".
        rig.center.check(kNow.addSecs(600));
        QCOMPARE(rig.center.count(), 1);
        rig.center.run(rig.center.queue().first().id, "done");
        QCOMPARE(completed, 1);
        QCOMPARE(rig.center.count(), 0);
    }

    // An alert is made from 120 s before the start until 299 s after it. Before the start, 31 s
    // still reads as 1 min and 30 s as now; afterwards whole minutes are rounded down, so 299 s
    // gives 4.
    void meetingStatus_data()
    {
        QTest::addColumn<int>("untilStart");
        QTest::addColumn<QString>("status"); // "" when not alerted
        QTest::newRow("121 s before") << 121 << "";
        QTest::newRow("120 s before") << 120 << "Starts in 2 min";
        QTest::newRow("31 s before") << 31 << "Starts in 1 min";
        QTest::newRow("30 s before") << 30 << "Starting now";
        QTest::newRow("59 s after") << -59 << "Starting now";
        QTest::newRow("60 s after") << -60 << "Started 1 min ago";
        QTest::newRow("299 s after") << -299 << "Started 4 min ago";
        QTest::newRow("300 s after") << -300 << "";
    }

    void meetingStatus()
    {
        QFETCH(int, untilStart);
        QFETCH(QString, status);
        Rig rig;
        rig.meetingList << meeting("e1", kNow.addSecs(untilStart));
        rig.center.check(kNow);
        // Returns here because the queue is empty and first() needs an entry.
        if (status.isEmpty()) {
            QCOMPARE(rig.center.count(), 0);
            return;
        }
        QCOMPARE(rig.center.count(), 1);
        const Alert alert = rig.center.queue().first();
        QVERIFY2(alert.subtitle.startsWith(status + QStringLiteral(" \u00B7 ")), qPrintable(alert.subtitle));
        // No status text has an en dash, so it must come from the rest of the subtitle.
        QVERIFY(alert.subtitle.contains(QChar(0x2013)));
    }

    void meetingButtonsAndExpiry()
    {
        Rig rig;
        // Starts right now, which would alert for a timed meeting, so allDay alone keeps it out.
        AlertMeeting allDay = meeting("day", kNow);
        allDay.allDay = true;
        rig.meetingList << allDay << meeting("plain", kNow.addSecs(60)) << meeting("call", kNow.addSecs(90), true);
        rig.center.check(kNow);
        QCOMPARE(rig.center.count(), 2); // the all-day event never alerts
        const Alert first = rig.center.queue().at(0);
        const Alert second = rig.center.queue().at(1);
        QCOMPARE(first.icon, QStringLiteral("calendar"));
        QCOMPARE(first.actions.size(), 1);
        QCOMPARE(first.actions.first().id, QStringLiteral("dismiss"));
        QCOMPARE(second.icon, QStringLiteral("video.fill"));
        QCOMPARE(second.actions.size(), 2);
        QCOMPARE(second.actions.at(1).id, QStringLiteral("join"));
        QCOMPARE(rig.center.current()->id, first.id);

        // Runs the button of an alert that isn't the current one: run() finds it by id, opens its
        // link and takes it off the queue, leaving the first.
        rig.center.run(second.id, "join");
        QCOMPARE(rig.opened, QList<QUrl>{QUrl("https://meet.example.com/abc")});
        QCOMPARE(rig.center.count(), 1);

        // 300 s after its start the meeting alert expires at the next check.
        rig.meetingList.clear();
        // The plain meeting starts at 60 s, so this is exactly 300 s after its start and the alert
        // stays; one second later it goes. A new alert is already refused at 300 s, as
        // meetingStatus shows. With the list emptied, the expiry can't depend on the meeting still
        // being listed.
        rig.center.check(kNow.addSecs(60 + 300));
        QCOMPARE(rig.center.count(), 1);
        rig.center.check(kNow.addSecs(60 + 301));
        QCOMPARE(rig.center.count(), 0);

        // A moved meeting alerts again under its new id.
        rig.meetingList << meeting("plain", kNow.addSecs(3600));
        // This is 100 s before the new start, inside the 120 s limit.
        rig.center.check(kNow.addSecs(3600 - 100));
        QCOMPARE(rig.center.count(), 1);
    }

    // Both entries are due at kNow and would alert if access were given, so the empty queue is
    // down to the two flags.
    void storesNotAllowed()
    {
        Rig rig;
        rig.reminderList << reminder("r1", kNow);
        rig.meetingList << meeting("e1", kNow);
        rig.remindersAllowed = false;
        rig.calendarAllowed = false;
        rig.center.check(kNow);
        QCOMPARE(rig.center.count(), 0);
    }

    void bannerItem()
    {
        Rig rig;
        rig.meetingList << meeting("e1", kNow.addSecs(60));
        rig.reminderList << reminder("r1", kNow);
        rig.center.check(kNow);
        // Reads the banner through the Qt property, which gives an AlertBannerItem, where
        // current() gives the alert.
        const auto shown = rig.center.property("current").value<AlertBannerItem>();
        // Counts the alerts waiting behind the shown one: two are queued, so 1.
        QCOMPARE(shown.more, 1);
        QCOMPARE(shown.title, QStringLiteral("Call back"));
        QCOMPARE(shown.closeButton, true); // no "dismiss" action
        rig.center.dismiss(shown.id);
        const auto next = rig.center.property("current").value<AlertBannerItem>();
        // A meeting alert brings its own "dismiss" action, so the banner adds no close button.
        QCOMPARE(next.closeButton, false);
        QCOMPARE(next.more, 0);
    }
};

HALVANE_TEST_GUI_MAIN(TestAlertCenter)
#include "tst_alertcenter.moc"
