// All-day dates as seen west and east of Greenwich: a date read from a file or typed by the user
// is the same day in the Reminders and Today tabs whatever the local zone, keeps its place among
// the timed items of the days around it, moves on by whole days and is written back as a date.
#include "TestHome.h"
#include "Usage/ViewHarness.h"

#include "Notch/NotchModel.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Views/Reminders/RemindersViewModel.h"
#include "Views/Today/TodayModel.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/RemindersStore.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTimeZone>

#include <algorithm>
#include <ctime>

#include <unicode/ucal.h>

namespace {

// The local zone for as long as it lives, as a process started there sees it: the C library's
// (and so Qt's) local time and ICU's default zone.
class LocalZone {
public:
    explicit LocalZone(const QByteArray& zone)
        : m_before(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        use(zone);
    }
    ~LocalZone()
    {
        if (m_had)
            use(m_before);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    static void use(const QByteArray& zone)
    {
        qputenv("TZ", zone);
        tzset();
        const std::u16string id = QString::fromLatin1(zone).toStdU16String();
        UErrorCode status = U_ZERO_ERROR;
        ucal_setDefaultTimeZone(id.c_str(), &status);
    }

    QByteArray m_before;
    bool m_had;
};

void zones()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::newRow("UTC-8") << QByteArray("America/Los_Angeles");
    QTest::newRow("UTC") << QByteArray("UTC");
    QTest::newRow("UTC+1") << QByteArray("Europe/Berlin");
    QTest::newRow("UTC+13") << QByteArray("Pacific/Tongatapu");
}

QByteArray utc(const QDateTime& t) { return t.toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1(); }

QByteArray calendar(const QByteArray& component, const QByteArray& uid, const QByteArray& title, const QByteArray& lines)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Tasks 1.0//EN\r\nBEGIN:" + component + "\r\nUID:" + uid
        + "\r\nDTSTAMP:20261201T000000Z\r\nSUMMARY:" + title + "\r\n" + lines + "END:" + component + "\r\nEND:VCALENDAR\r\n";
}

// A calendars root with one collection.
struct Folder {
    QTemporaryDir root;
    QString list;
    explicit Folder(const QString& id)
        : list(root.filePath(id))
    {
        QDir().mkpath(list);
    }
    void put(const QString& name, const QByteArray& ics) { QVERIFY(AtomicFile::write(list + '/' + name, ics)); }
    QByteArray read(const QString& name) const { return AtomicFile::read(list + '/' + name).value_or(QByteArray()); }
};

void load(RemindersStore& store)
{
    QSignalSpy loaded(&store, &RemindersStore::loaded);
    store.requestAccess();
    QVERIFY(loaded.wait(5000));
}

// ICU puts a narrow no-break space before "AM"/"PM"; the expectations read better with plain ones.
QString plain(QString text) { return text.replace(QChar(0x202F), u' '); }

// The visible items of that name from the top of the view down, as the user reads them.
QStringList shown(QQuickItem* root, const QString& name, const char* property = "text")
{
    QList<QQuickItem*> found = ViewHarness::items(root, name);
    std::stable_sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
    });
    QStringList out;
    for (QQuickItem* item : found)
        out << plain(item->property(property).toString());
    return out;
}

// "title · due" for every reminder row, top down.
QStringList reminderRows(QQuickItem* root)
{
    const QStringList titles = shown(root, "reminderTitle");
    const QStringList dues = shown(root, "dueLabel");
    QStringList out;
    for (qsizetype i = 0; i < titles.size(); ++i)
        out << titles[i] + " · " + dues.value(i);
    return out;
}

} // namespace

class TestDatesInZones : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void cleanup() { ViewHarness::stores().clear(); }

    // A weekly all-day to-do due Tuesday 15 December, between a timed one late on the 14th and
    // one early on the 15th, seen the Thursday before; completed, it moves on to the 22nd; undone,
    // it is back on the 15th. The files keep their dates. Seen on the 14th, they are today's and
    // tomorrow's.
    void remindersTab_data() { zones(); }

    void remindersTab()
    {
        QFETCH(QByteArray, zone);
        const LocalZone local(zone);
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
        Folder f("home");
        f.put("bins.ics", calendar("VTODO", "bins", "Bins out", "DTSTART;VALUE=DATE:20261215\r\nDUE;VALUE=DATE:20261215\r\nRRULE:FREQ=WEEKLY\r\n"));
        f.put("late.ics", calendar("VTODO", "late", "Late on the 14th", "DUE:" + utc(QDateTime(QDate(2026, 12, 14), QTime(23, 30))) + "\r\n"));
        f.put("early.ics", calendar("VTODO", "early", "Early on the 15th", "DUE:20261215T003000\r\n"));
        RemindersStore store(f.root.path());
        load(store);
        store.setUndoWindow(60'000);
        NotchModel model{Defaults::shared()};
        ViewHarness::registerStore(&store);
        ViewHarness::registerStore(&model);
        auto window = ViewHarness::show("Reminders/RemindersView", {600, 500});
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        auto* vm = root->findChild<RemindersViewModel*>();
        QVERIFY(vm);
        vm->setNow(QDateTime(QDate(2026, 12, 10), QTime(12, 0)));

        QTRY_COMPARE(shown(root, "sectionHeading"), QStringList{"NEXT 7 DAYS"});
        QTRY_COMPARE(reminderRows(root), (QStringList{"Late on the 14th · Mon, Dec 14 11:30 PM", "Bins out · Tue, Dec 15", "Early on the 15th · Tue, Dec 15 12:30 AM"}));

        QVERIFY(vm->complete("bins"));
        const QByteArray moved = f.read("bins.ics");
        QVERIFY2(moved.contains("\r\nDTSTART;VALUE=DATE:20261222\r\n") && moved.contains("\r\nDUE;VALUE=DATE:20261222\r\n"),
                 moved.constData());
        load(store);
        QTRY_COMPARE(shown(root, "sectionHeading"), (QStringList{"NEXT 7 DAYS", "LATER"}));
        QTRY_COMPARE(reminderRows(root), (QStringList{"Late on the 14th · Mon, Dec 14 11:30 PM", "Early on the 15th · Tue, Dec 15 12:30 AM", "Bins out · Tue, Dec 22"}));

        vm->undo();
        const QByteArray back = f.read("bins.ics");
        QVERIFY2(back.contains("\r\nDTSTART;VALUE=DATE:20261215\r\n") && back.contains("\r\nDUE;VALUE=DATE:20261215\r\n"),
                 back.constData());
        QTRY_COMPARE(reminderRows(root).value(1), QStringLiteral("Bins out · Tue, Dec 15"));

        // Seen at noon on the 14th, the same instants are tonight and tomorrow by the local
        // clock, whatever day it is in UTC.
        vm->setNow(QDateTime(QDate(2026, 12, 14), QTime(12, 0)));
        QTRY_COMPARE(reminderRows(root), (QStringList{"Late on the 14th · 11:30 PM", "Bins out · Tomorrow", "Early on the 15th · Tomorrow 12:30 AM"}));
    }

    // "tomorrow" typed on Monday 14 December at an hour when UTC is on another day (where it can
    // be) is Tuesday the 15th: in the date chip, the answer, the file and the row.
    void typedDate_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QTime>("at");
        QTest::newRow("UTC-8, evening") << QByteArray("America/Los_Angeles") << QTime(20, 0);
        QTest::newRow("UTC") << QByteArray("UTC") << QTime(12, 0);
        QTest::newRow("UTC+1, just after midnight") << QByteArray("Europe/Berlin") << QTime(0, 30);
        QTest::newRow("UTC+13, morning") << QByteArray("Pacific/Tongatapu") << QTime(8, 0);
    }

    void typedDate()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QTime, at);
        const LocalZone local(zone);
        Folder f("home");
        RemindersStore store(f.root.path());
        load(store);
        NotchModel model{Defaults::shared()};
        ViewHarness::registerStore(&store);
        ViewHarness::registerStore(&model);
        auto window = ViewHarness::show("Reminders/RemindersView", {600, 400});
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        auto* vm = root->findChild<RemindersViewModel*>();
        QVERIFY(vm);
        vm->setNow(QDateTime(QDate(2026, 12, 14), at));

        QQuickItem* field = ViewHarness::item(root, "addField");
        QVERIFY(field);
        QMetaObject::invokeMethod(field, "takeFocus");
        field->setProperty("text", QStringLiteral("Pay rent tomorrow"));
        QTRY_COMPARE(shown(root, "dateChipText"), QStringList{"Dec 15, 2026"});
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(shown(root, "statusText"), QStringList{"Added · Dec 15, 2026"});
        const QStringList files = QDir(f.list).entryList({"*.ics"});
        QCOMPARE(files.size(), 1);
        const QByteArray saved = f.read(files.first());
        QVERIFY2(saved.contains("\r\nDUE;VALUE=DATE:20261215\r\n"), saved.constData());
        QTRY_COMPARE(reminderRows(root), QStringList{"Pay rent · Tomorrow"});
    }

    // All-day events of yesterday, today (a weekly one) and tomorrow around a timed meeting, seen
    // at 8:00 on Tuesday 15 December: today's comes first, yesterday's is over, tomorrow's comes
    // after the meeting, both "All day".
    void todayTab_data() { zones(); }

    void todayTab()
    {
        QFETCH(QByteArray, zone);
        const LocalZone local(zone);
        Folder f("work");
        f.put("gone.ics", calendar("VEVENT", "gone", "Gone", "DTSTART;VALUE=DATE:20261214\r\nDTEND;VALUE=DATE:20261215\r\n"));
        f.put("bins.ics", calendar("VEVENT", "bins", "Bins day", "DTSTART;VALUE=DATE:20261208\r\nRRULE:FREQ=WEEKLY\r\n"));
        f.put("trip.ics", calendar("VEVENT", "trip", "Trip", "DTSTART;VALUE=DATE:20261216\r\nDTEND;VALUE=DATE:20261217\r\n"));
        f.put("standup.ics", calendar("VEVENT", "standup", "Standup", "DTSTART:20261215T090000\r\nDTEND:20261215T091500\r\n"));
        const QDateTime now(QDate(2026, 12, 15), QTime(8, 0));
        CalendarStore events(f.root.path());
        events.requestAccess();
        QSignalSpy published(&events, &CalendarStore::eventsChanged);
        events.load(now); // the newest load wins
        QVERIFY(published.wait(5000));
        ViewHarness::registerStore(&events);
        auto window = ViewHarness::show("Today/TodayView", {600, 400});
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        auto* today = root->findChild<TodayModel*>();
        QVERIFY(today);
        today->setNow(now);
        QTRY_COMPARE(shown(root, "eventTitle"), (QStringList{"Bins day", "Standup", "Trip"}));
        QCOMPARE(shown(root, "eventTime"), (QStringList{"All day", "9:00 AM – 9:15 AM · in 1h 0m", "All day"}));
    }
};

HALVANE_TEST_GUI_MAIN(TestDatesInZones)
#include "tst_datesinzones.moc"
