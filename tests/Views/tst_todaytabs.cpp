/*
 * Checks the Reminders, Today and System views, and the reminders view-model by itself, against
 * real files in temporary folders. A test writes calendar lists or a small system tree, has a
 * store read them, registers the store with ViewHarness and then shows the view, in that order.
 * Collections owns the folder, Shown puts a store and a view-model over filled lists at a fixed
 * time, and Mirror replays the row signals a view would get. The view-model tests run at the fixed
 * `now`, while the view tests start from the real clock.
 */
#include "Support/Defaults.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"

#include "Notch/NotchModel.h"
#include "Support/AtomicFile.h"
#include "Views/Reminders/RemindersViewModel.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/SystemStore.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>

#include <ctime>

namespace {

// Wednesday 11 March 2026, 10:10 local time.
const QDateTime now(QDate(2026, 3, 11), QTime(10, 10));

// The form iCalendar uses for an absolute time: 10:10 in New York on 11 March 2026, four hours
// behind UTC, becomes 20260311T141000Z.
QByteArray utc(const QDateTime& t) { return t.toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1(); }

// `extra` goes in as it stands right before END:VTODO, so it must be whole property lines, each
// ended by \r\n. Without it the reminder has no due date and lands under NO DATE.
QByteArray todo(const QString& uid, const QString& title, const QByteArray& extra = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:" + uid.toUtf8() + "\r\nSUMMARY:" + title.toUtf8()
        + "\r\nSTATUS:NEEDS-ACTION\r\n" + extra + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

QByteArray eventIcs(const QString& uid, const QString& title, const QDateTime& start, const QDateTime& end,
                    const QByteArray& extra = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + uid.toUtf8() + "\r\nSUMMARY:" + title.toUtf8()
        + "\r\nDTSTART:" + utc(start) + "\r\nDTEND:" + utc(end) + "\r\n" + extra + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

// A calendars root of its own per test, filled list by list.
struct Collections {
    // Deletes the folder when the struct goes, so a Collections is declared before the store that
    // reads it and outlives it.
    QTemporaryDir dir;
    // A list is a folder whose name is its id; the small files displayname and color in it hold
    // what the user sees. The folder is made first, as both files go into it.
    void list(const QString& id, const QString& title, const QString& color = "#FF9500")
    {
        QDir().mkpath(dir.filePath(id));
        QVERIFY(AtomicFile::write(dir.filePath(id + "/displayname"), title.toUtf8()));
        QVERIFY(AtomicFile::write(dir.filePath(id + "/color"), color.toUtf8()));
    }
    // Writing a name that exists replaces that file, which is how the edit tests change a
    // reminder. No folder is made here, so list() comes first.
    void put(const QString& list, const QString& name, const QByteArray& ics)
    {
        QVERIFY(AtomicFile::write(dir.filePath(list + '/' + name), ics));
    }
    // Takes the folder with its name, colour and reminders. A store that was loaded before learns
    // of it at the next load().
    void removeList(const QString& id) { QDir(dir.filePath(id)).removeRecursively(); }
};

// Also called again after an edit, to have the same store read the folder anew. The spy comes
// before the request so that the signal can't be missed. A failed check here ends this helper
// alone: the test is marked as failed, but its caller runs on.
void load(RemindersStore& store)
{
    QSignalSpy loaded(&store, &RemindersStore::loaded);
    store.requestAccess();
    QVERIFY(loaded.wait(5000));
}

// The rows as "HEADING count" for headers and the title for reminders.
QStringList shown(const RemindersViewModel& vm)
{
    QStringList out;
    for (int i = 0; i < vm.rowCount(); ++i) {
        const QModelIndex index = vm.index(i);
        // Headers and reminders lie in one flat list, and KindRole tells them apart. A section
        // with one reminder thus gives two entries, such as "TODAY 1" and "Call bank".
        if (vm.data(index, RemindersViewModel::KindRole).toInt() == int(RemindersViewModel::Kind::Header))
            out << vm.data(index, RemindersViewModel::HeadingRole).toString() + ' '
                    + QString::number(vm.data(index, RemindersViewModel::CountRole).toInt());
        else
            out << vm.data(index, RemindersViewModel::TitleRole).toString();
    }
    return out;
}

// Two lists: home with one reminder of each kind of due date, work with two.
void fill(Collections& c)
{
    // Against `now` the five reminders fall into five sections, one each: 9 March is overdue,
    // 11:10 the same day is today, 13 March is within 7 days, 1 May is later, and "Water plants"
    // has no date. The counts and section names in the tests rest on this.
    c.list("home", "Home", "#FF3B30");
    c.list("work", "Work", "#007AFF");
    c.put("home", "a.ics", todo("a", "Pay rent", "DUE;VALUE=DATE:20260309\r\n"));
    c.put("home", "b.ics", todo("b", "Call bank", "DUE:" + utc(now.addSecs(3600)) + "\r\n"));
    c.put("home", "c.ics", todo("c", "Water plants"));
    c.put("work", "d.ics", todo("d", "Send report", "DUE;VALUE=DATE:20260313\r\n"));
    c.put("work", "e.ics", todo("e", "Plan offsite", "DUE;VALUE=DATE:20260501\r\n"));
}

// Every role of one row, as text.
QString rowText(const RemindersViewModel& vm, int row)
{
    QStringList roles;
    for (int role : vm.roleNames().keys())
        roles << QString::number(role) + '=' + vm.data(vm.index(row), role).toString();
    // roleNames() is a hash, whose keys come in no fixed order. Sorting makes two texts of equal
    // rows equal; the role number in front keeps a value tied to its role.
    roles.sort();
    return roles.join(u'|');
}

// Serves as a snapshot: a test compares one taken before an edit, or from another view-model, with
// the present rows.
QStringList allRows(const RemindersViewModel& vm)
{
    QStringList out;
    for (int i = 0; i < vm.rowCount(); ++i)
        out << rowText(vm, i);
    return out;
}

// What a view holds: it reads only the rows the model announces as removed, inserted or changed.
struct Mirror {
    QStringList rows;
    explicit Mirror(const RemindersViewModel& vm)
        : rows(allRows(vm))
    {
        // Connecting needs a non-const object, though the mirror only reads from the model. The
        // slots below hold the mirror's own address, so it must stay where it was made while the
        // model sends signals.
        auto* model = const_cast<RemindersViewModel*>(&vm);
        // Both ends are included, hence the + 1: first 2 and last 4 take out three rows.
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
                         [this](const QModelIndex&, int first, int last) { rows.remove(first, last - first + 1); });
        // The signal comes once the model has its new rows, so their text can be read at once.
        // Going upwards puts each row at its final index, after those already inserted.
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [this, &vm](const QModelIndex&, int first, int last) {
            for (int i = first; i <= last; ++i)
                rows.insert(i, rowText(vm, i));
        });
        // Only the announced range is read again. A row that changed without a signal keeps its
        // old text here, and the comparison with a fresh view-model shows it.
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [this, &vm](const QModelIndex& from, const QModelIndex& to) {
                             for (int i = from.row(); i <= to.row(); ++i)
                                 rows[i] = rowText(vm, i);
                         });
    }
};

// The filled lists read by a store and shown by a view-model at `now`, whose signals a tester
// checks as they come.
struct Shown {
    // The order of the members counts: the store needs the folder, the tester needs the
    // view-model, and they are destroyed the other way round. The tester watches from the empty
    // model on, so it also sees the first rows come in.
    Collections c;
    RemindersStore store{c.dir.path()};
    RemindersViewModel vm;
    QAbstractItemModelTester tester{&vm};
    Shown()
    {
        fill(c);
        load(store);
        // The fixed time replaces the real one after the store is set, so the sections don't
        // depend on the day the test runs.
        vm.setStore(&store);
        vm.setNow(now);
    }
};

// Gives null while no such item shows, and the tests poll on that to wait for a banner or a chip
// to come or go.
QQuickItem* find(QQuickWindow* window, const QString& name)
{
    return ViewHarness::item(window->contentItem(), name);
}

} // namespace

class TestTodayTabs : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase()
    {
        // The C library takes up a changed TZ at tzset(). With the zone and the locale fixed, days
        // begin at the same moment and times read like "5:00 PM" on any machine.
        qputenv("TZ", "America/New_York");
        tzset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // The registered stores are locals of the test that has just ended, so their addresses must be
    // gone before the next test shows a view.
    void cleanup() { ViewHarness::stores().clear(); }

    void remindersViewModel_data()
    {
        QTest::addColumn<QString>("listID");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("chipsOn");
        QTest::addColumn<QString>("emptyDetail");

        const QString allDetail = "Nothing open. Add one above, e.g. “Call bank tomorrow 5pm”.";
        const QString listDetail = "Nothing open in this list. Add one above, e.g. “Call bank tomorrow 5pm”.";
        QTest::newRow("every list, sections in order")
            << QString() << QStringList{"OVERDUE 1", "Pay rent", "TODAY 1", "Call bank", "NEXT 7 DAYS 1", "Send report", "LATER 1", "Plan offsite", "NO DATE 1", "Water plants"}
            << QStringList() << allDetail;
        QTest::newRow("one list") << "work" << QStringList{"NEXT 7 DAYS 1", "Send report", "LATER 1", "Plan offsite"}
                                  << QStringList{"work"} << listDetail;
        // An id that no list has still counts as a choice: no rows, no chip switched on, and the
        // text meant for a single list, not the one for all lists.
        QTest::newRow("the chosen list is gone") << "gone" << QStringList() << QStringList() << listDetail;
    }

    void remindersViewModel()
    {
        QFETCH(QString, listID);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, chipsOn);
        QFETCH(QString, emptyDetail);
        Shown f;
        // The names bind to the members of Shown by position, so a member added there has to be
        // added in each such line.
        auto& [c, store, vm, tester] = f;
        vm.setListID(listID);
        QCOMPARE(shown(vm), rows);
        // Each section shown here holds exactly one reminder, so half of the rows are headers: 10
        // rows give 5 reminders, 4 rows give 2.
        QCOMPARE(vm.shownCount(), rows.size() / 2);
        QVERIFY(vm.showChips());
        QCOMPARE(vm.allCount(), 5); // whatever the filter
        QStringList on;
        QStringList counts;
        for (const ReminderChip& chip : vm.chips()) {
            counts << chip.title + ' ' + QString::number(chip.count);
            if (chip.on)
                on << chip.id;
        }
        // The chips count what their lists hold, not what the filter lets through, and 3 + 2 makes
        // the 5 above. The extra brackets keep the macro from splitting the list at its comma.
        QCOMPARE(counts, (QStringList{"Home 3", "Work 2"}));
        QCOMPARE(on, chipsOn);
        QCOMPARE(vm.emptyDetail(), emptyDetail);
    }

    void remindersViewModelFollowsTheStore()
    {
        Shown f;
        auto& [c, store, vm, tester] = f;
        vm.toggleList("home");
        QCOMPARE(vm.listID(), QStringLiteral("home"));
        vm.toggleList("home"); // the chosen chip again clears it
        QCOMPARE(vm.listID(), QString());

        // A day later the same reminders sit in other sections.
        vm.setNow(now.addDays(1));
        // At 10:10 on 12 March "Call bank", due at 11:10 the day before, has joined "Pay rent"
        // among the overdue.
        QCOMPARE(shown(vm).first(), QStringLiteral("OVERDUE 2"));

        QSignalSpy reset(&vm, &QAbstractItemModel::modelReset);
        c.removeList("work");
        // Reading the folder again is what tells the store that the list is gone. Home's three
        // reminders are left.
        load(store);
        QVERIFY(!vm.showChips()); // one list left: no chips
        QCOMPARE(vm.allCount(), 3);
        QCOMPARE(reset.count(), 0); // rows go one by one
    }

    // Whatever the store publishes, the rows a view holds from the announced changes are the
    // rows a fresh view-model shows.
    void remindersViewModelAnnouncesEdits_data()
    {
        // The words in this column choose the branch in the test. The last branch there takes
        // whatever is not named, so a new edit needs a branch of its own or it would run as
        // nextDay.
        QTest::addColumn<QString>("edit");
        QTest::newRow("a title changes") << "rename";
        QTest::newRow("a due date moves to another section") << "move";
        QTest::newRow("a reminder goes, another comes") << "replace";
        QTest::newRow("a list goes") << "dropList";
        QTest::newRow("nothing changes, a day passes") << "nextDay";
    }

    void remindersViewModelAnnouncesEdits()
    {
        QFETCH(QString, edit);
        Shown f;
        auto& [c, store, vm, tester] = f;
        // Made once Shown has filled the model, so it starts from the full rows and from then on
        // learns of changes through signals alone.
        Mirror mirror(vm);
        QSignalSpy reset(&vm, &QAbstractItemModel::modelReset);
        QDateTime later = now;
        if (edit == "rename") {
            c.put("work", "d.ics", todo("d", "Send the report", "DUE;VALUE=DATE:20260313\r\n"));
        } else if (edit == "move") {
            // The due date goes from 13 March to 11 March, the day of `now`.
            c.put("work", "d.ics", todo("d", "Send report", "DUE;VALUE=DATE:20260311\r\n"));
        } else if (edit == "replace") {
            QVERIFY(QFile::remove(c.dir.filePath("home/b.ics")));
            // The reminder due today goes and one due the next day comes, both in a single reload.
            c.put("home", "f.ics", todo("f", "Buy milk", "DUE;VALUE=DATE:20260312\r\n"));
        } else if (edit == "dropList") {
            c.removeList("home");
        } else {
            later = now.addDays(1);
        }
        const QStringList before = allRows(vm);
        // When a day passes the files stay as they are, so nothing is read again; the new time
        // alone has to regroup the rows.
        if (later == now)
            load(store);
        else
            vm.setNow(later);
        // Without this an edit that never reached the view-model would pass, since three unchanged
        // lists also agree with each other.
        QVERIFY(allRows(vm) != before);
        // A fresh view-model has no history, so its rows are the right answer for this state.
        // Comparing vm with it checks the rows themselves; comparing the mirror checks the signals
        // that led there.
        RemindersViewModel fresh;
        fresh.setStore(&store);
        fresh.setNow(later);
        QCOMPARE(allRows(vm), allRows(fresh));
        QCOMPARE(mirror.rows, allRows(fresh));
        // The mirror doesn't listen for resets, and a view that got one would lose its place, so
        // the change must come as single row signals.
        QCOMPARE(reset.count(), 0);
    }

    // A completion whose file can't be written leaves the reminder open: the row un-checks.
    void failedCompletionUnchecks()
    {
        Collections c;
        c.list("home", "Home");
        c.put("home", "a.ics", todo("a", "Pay rent"));
        // Set after put(), which has to write the file. Reading stays allowed, so the store can
        // still list the reminder it will fail to complete.
        QFile::setPermissions(c.dir.filePath("home/a.ics"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        RemindersStore store(c.dir.path());
        load(store);
        NotchModel model{Defaults::shared()};
        ViewHarness::registerStore(&store);
        ViewHarness::registerStore(&model);
        auto window = ViewHarness::show("Reminders/RemindersView", {600, 260});
        QVERIFY(window);
        QQuickItem* row = find(window.get(), "reminderRow");
        QVERIFY(row);
        ViewHarness::click(window.get(), ViewHarness::item(row, "checkCircle"));
        QVERIFY(row->property("checking").toBool()); // the checked look at once
        // The row shows the check before the write is known to have worked, so the failure takes
        // it back a little later, and the store still holds its one item.
        QTRY_VERIFY_WITH_TIMEOUT(!row->property("checking").toBool(), 3000);
        QCOMPARE(store.items().size(), 1);
        QVERIFY(!row->property("checking").toBool());
    }

    void remindersView()
    {
        Collections c;
        fill(c);
        // The notes are 40 letters and 60 times the six characters of " words", 400 in all, far
        // more than a row of this 600 wide view can show. The title carries tags to see whether
        // they are drawn as text.
        c.put("home", "x.ics", todo("x", "<b>x</b>", "DESCRIPTION:" + QByteArray(40, 'n') + QByteArray(" words").repeated(60) + "\r\n"));
        RemindersStore store(c.dir.path());
        load(store);
        // A minute is long enough that the banner can't run out while its animations are being
        // checked below.
        store.setUndoWindow(60'000);
        NotchModel model{Defaults::shared()};
        ViewHarness::registerStore(&store);
        ViewHarness::registerStore(&model);
        auto window = ViewHarness::show("Reminders/RemindersView", {600, 900});
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        // The view makes this view-model itself. The test finds it among the objects of the window
        // to complete reminders by id, without a click.
        auto* vm = root->findChild<RemindersViewModel*>();
        QVERIFY(vm);

        // Seen at the real time, every dated fixture reminder lies in the past.
        QCOMPARE(ViewHarness::texts(root, "sectionHeading"), (QStringList{"OVERDUE", "NO DATE"}));
        // Overdue are the four with a date, a, b, d and e; "Water plants" and the one with tags in
        // its title have none.
        QCOMPARE(ViewHarness::texts(root, "sectionCount"), (QStringList{"4", "2"}));
        const QList<QQuickItem*> headings = ViewHarness::items(root, "sectionHeading");
        QCOMPARE(headings.first()->property("color").value<QColor>(), QColor("#FF453A"));
        QVERIFY(headings.last()->property("color").value<QColor>() != QColor("#FF453A"));
        QCOMPARE(ViewHarness::items(root, "listChip").size(), 2);

        // Outside text stays text.
        QQuickItem* tagged = nullptr;
        for (QQuickItem* title : ViewHarness::items(root, "reminderTitle"))
            if (title->property("text").toString() == "<b>x</b>")
                tagged = title;
        QVERIFY(tagged);
        QCOMPARE(tagged->property("textFormat").toInt(), int(Qt::PlainText));

        // Long notes end in "…" within the row.
        QQuickItem* notes = ViewHarness::item(root, "reminderNotes");
        QVERIFY(notes);
        QVERIFY(notes->property("truncated").toBool());
        // The right edge of the notes is mapped into the view's coordinates, as their own x counts
        // from their parent.
        QVERIFY(notes->mapToItem(root, QPointF(notes->width(), 0)).x() <= root->width());

        QVERIFY(vm->complete("c"));
        QQuickItem* banner = find(window.get(), "undoBanner");
        QVERIFY(banner);
        QVERIFY(banner->opacity() < 1); // slides in fading
        // The row leaves fading out rather than vanishing.
        QVERIFY(ViewHarness::texts(root, "reminderTitle").contains("Water plants"));
        QTRY_VERIFY(!ViewHarness::texts(root, "reminderTitle").contains("Water plants"));
        QTRY_COMPARE(banner->opacity(), 1.0);
        QCOMPARE(ViewHarness::texts(root, "undoText"), QStringList{"Completed “Water plants”"});
        QVERIFY(ViewHarness::drawn(window->grabWindow()) > 0.02);

        // The banner's symbol bounces for each reminder completed, the next one's too.
        QQuickItem* symbol = find(window.get(), "undoSymbol");
        QVERIFY(symbol);
        // The bounce of the first completion has to be over, or the scale above 1.05 further down
        // could still be its doing and not that of the second.
        QTRY_COMPARE(symbol->scale(), 1.0);
        QVERIFY(vm->complete("d"));
        QCOMPARE(ViewHarness::texts(root, "undoText"), QStringList{"Completed “Send report”"});
        QTRY_VERIFY(symbol->scale() > 1.05);
        QTRY_COMPARE(symbol->scale(), 1.0);

        // Undo: the banner leaves the way it came.
        ViewHarness::click(window.get(), find(window.get(), "undoButton"));
        // The store forgets the completion at once, while the banner is still fading, so the two
        // are checked separately.
        QVERIFY(!store.justCompleted());
        QVERIFY(banner->isVisible() && banner->opacity() > 0);
        QTRY_VERIFY(!banner->isVisible());
        // The window ends: the banner goes at once.
        store.setUndoWindow(1000);
        QSignalSpy ended(&store, &RemindersStore::justCompletedChanged);
        QVERIFY(vm->complete("e"));
        QVERIFY(banner->isVisible());
        // Drops what the completion itself announced, so that the change waited for next is the
        // end of the 1000 ms.
        ended.clear();
        QVERIFY(ended.wait(5000));
        QVERIFY(!store.justCompleted());
        QVERIFY(!banner->isVisible());
    }

    // As the user does it in the running app: the store started with its folder watcher, the row's
    // check circle, then Undo a second later, after the reload the completion set off. Another
    // reader of the folder agrees the reminder is open again.
    void undoAfterASecondReopensTheReminder()
    {
        const QString todoman = QStringLiteral("/usr/bin/todoman");
        if (!QFile::exists(todoman))
            HALVANE_CANT_RUN("todoman is not installed (scripts/deps installs it)");
        Collections c;
        c.list("home", "Home");
        c.put("home", "a.ics", todo("a", "Water plants"));
        QVERIFY(QDir().mkpath(TestHome::path() + "/.config/todoman"));
        QVERIFY(AtomicFile::write(TestHome::path() + "/.config/todoman/config.py",
                                  "path = \"" + QFile::encodeName(c.dir.path()) + "/*\"\ncache_path = \""
                                      + QFile::encodeName(c.dir.path()) + ".cache.sqlite3\"\n"));
        // Asks for ANY status, as completed reminders would otherwise be left out. Unless exactly
        // one comes back, the result is an empty QVariant, which equals neither true nor false, so
        // a run that fails can't pass for either answer.
        const auto done = [&] {
            QProcess p;
            p.start(todoman, {"--porcelain", "list", "--status", "ANY"});
            p.waitForFinished(30000);
            const QJsonArray todos = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
            return todos.size() == 1 ? QVariant(todos.first()["completed"].toBool()) : QVariant();
        };
        RemindersStore store(c.dir.path());
        store.setUndoWindow(60'000); // todoman's own runs below take seconds on a busy machine
        QSignalSpy loaded(&store, &RemindersStore::loaded);
        // start() and not requestAccess() as in load(): this test needs the watcher, whose reload
        // is waited for further down.
        store.start();
        QVERIFY(loaded.wait(5000));
        NotchModel model{Defaults::shared()};
        ViewHarness::registerStore(&store);
        ViewHarness::registerStore(&model);
        auto window = ViewHarness::show("Reminders/RemindersView", {600, 300});
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QCOMPARE(ViewHarness::texts(root, "reminderTitle"), QStringList{"Water plants"});

        // Forgets the first read, so that the count below stands for the reload after the
        // completion.
        loaded.clear();
        ViewHarness::click(window.get(), ViewHarness::item(find(window.get(), "reminderRow"), "checkCircle"));
        // The checkmark grows in from nothing with a fade.
        QPointer<QQuickItem> mark = ViewHarness::items(root, "checkMark", false).value(0);
        QVERIFY(mark);
        QVERIFY(mark->opacity() < 1 && mark->scale() < 1);
        // The row may go, and its mark with it, before the growing is seen to end. The QPointer
        // then turns null, which counts as done.
        QTRY_VERIFY(!mark || mark->scale() > 0.9);
        QTRY_VERIFY(find(window.get(), "undoBanner"));
        QElapsedTimer sinceCompletion;
        sinceCompletion.start();
        QCOMPARE(done(), QVariant(true));
        QTest::qWait(int(std::max<qint64>(0, 1000 - sinceCompletion.elapsed())));
        // Undo only once the watcher's reload has come and gone (on a busy machine it can take
        // longer than the second).
        QTRY_VERIFY_WITH_TIMEOUT(loaded.count() > 0, 15000);
        ViewHarness::click(window.get(), find(window.get(), "undoButton"));
        QTRY_VERIFY(!find(window.get(), "undoBanner"));
        QTRY_COMPARE(ViewHarness::texts(root, "reminderTitle"), QStringList{"Water plants"});
        // The other program reads the file itself, so this shows that Undo has reached the disk
        // and not just the view.
        QCOMPARE(done(), QVariant(false));
    }

    void addField()
    {
        Collections c;
        fill(c);
        RemindersStore store(c.dir.path());
        load(store);
        NotchModel model{Defaults::shared()};
        ViewHarness::registerStore(&store);
        ViewHarness::registerStore(&model);
        // Made before the view is shown, so a change set off by its mere appearance would be
        // counted.
        QSignalSpy hotkey(&model, &NotchModel::openedByHotkeyChanged);
        auto window = ViewHarness::show("Reminders/RemindersView", {600, 400});
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QCOMPARE(hotkey.count(), 0); // appearing changes nothing

        QQuickItem* field = find(window.get(), "addField");
        QMetaObject::invokeMethod(field, "takeFocus");
        // Focus in the field sets openedByHotkey, and the end of this test sees it cleared when
        // the focus leaves.
        QTRY_VERIFY(model.openedByHotkey());
        for (const char ch : QByteArray("Call bank tomorrow 5pm"))
            QTest::keyClick(window.get(), ch);
        QTRY_VERIFY(find(window.get(), "dateChip"));
        // Newer locale data puts a narrow no-break space, U+202F, before PM; it is turned into a
        // plain one so that both forms match.
        QCOMPARE(ViewHarness::texts(root, "dateChipText").value(0).replace(QChar(0x202F), ' '),
                 QDate::currentDate().addDays(1).toString("MMM d, yyyy") + ", 5:00 PM");
        // Another date springs the chip to its width rather than jumping there.
        QQuickItem* chip = find(window.get(), "dateChip");
        QTRY_COMPARE(chip->scale(), 1.0);
        // Its own arrival settles: two readings a poll apart find it at one width.
        qreal arriving = -1;
        // std::exchange() hands back the width of the poll before and keeps the present one. The
        // first poll compares with -1, which no width equals, so at least two are needed.
        QTRY_VERIFY_WITH_TIMEOUT(std::exchange(arriving, chip->width()) == chip->width(), 5000);
        const qreal timed = chip->width();
        field->setProperty("text", QStringLiteral("Call bank tomorrow"));
        QCOMPARE(ViewHarness::texts(root, "dateChipText").value(0), QDate::currentDate().addDays(1).toString("MMM d, yyyy"));
        // Right after the text changes the chip still has its old width, which shows that it moves
        // from there. Without the time it then ends more than 20 narrower.
        QCOMPARE(chip->width(), timed);
        QTRY_VERIFY(chip->width() < timed - 20);
        // The chip goes shrinking and fading, and comes back growing from 0.8.
        field->setProperty("text", QStringLiteral("Call bank"));
        QVERIFY(chip->isVisible() && chip->opacity() > 0);
        QTRY_VERIFY(!chip->isVisible());
        field->setProperty("text", QStringLiteral("Call bank friday"));
        // Checked right after the text is set, with no waiting between: the chip must already be
        // visible but not yet at full size.
        QVERIFY(chip->isVisible() && chip->scale() < 1 && chip->opacity() < 1);
        QTRY_COMPARE(chip->scale(), 1.0);

        field->setProperty("text", QString());
        auto* vm = root->findChild<RemindersViewModel*>();
        // From here on the view-model's clock is set by hand, so the life of a status can be
        // measured to the millisecond without waiting.
        vm->setNow(now);
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(ViewHarness::texts(root, "statusText"), QStringList{"Type what to remember."});
        QCOMPARE(ViewHarness::item(root, "statusText")->property("color").value<QColor>(), QColor("#FF9F0A"));
        field->setProperty("text", QStringLiteral("   "));
        vm->setNow(now.addSecs(1)); // a second Return 1 s later
        QTest::keyClick(window.get(), Qt::Key_Return);
        QCOMPARE(field->property("text").toString(), QStringLiteral("   ")); // a refused draft stays
        // The status lasts 2500 ms from the first Return. At 2499 it still stands; at 2500 it
        // goes, though the second Return is then just 1500 ms old.
        vm->expireStatus(now.addMSecs(2499));
        QVERIFY(vm->hasStatus());
        vm->expireStatus(now.addMSecs(2500)); // the first Return's clearing takes the second status
        QVERIFY(!vm->hasStatus());

        // The focus sits in the input item inside the field, so it is taken from that one.
        field->property("input").value<QQuickItem*>()->setFocus(false); // focus leaves the field
        QTRY_VERIFY(!model.openedByHotkey());
    }

    void todayView()
    {
        Collections c;
        c.list("work", "Work", "#34C759");
        // The view goes by the real clock, so the events are placed around it: one began 10
        // minutes ago and runs 20 more, the other starts in 30 minutes.
        const QDateTime t = QDateTime::currentDateTime();
        c.put("work", "live.ics", eventIcs("live", "<b>x</b>", t.addSecs(-600), t.addSecs(1200), "URL:https://meet.google.com/abc-defg-hij\r\n"));
        c.put("work", "later.ics", eventIcs("later", "Review", t.addSecs(1800), t.addSecs(3600)));
        CalendarStore calendar(c.dir.path());
        calendar.start();
        // The events arrive some time after start() returns, hence the polling.
        QTRY_COMPARE(calendar.events().size(), 2);
        ViewHarness::registerStore(&calendar);
        auto window = ViewHarness::show("Today/TodayView", {600, 260});
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QCOMPARE(ViewHarness::items(root, "eventRow").size(), 2);
        QCOMPARE(ViewHarness::texts(root, "eventTitle").value(0), QStringLiteral("<b>x</b>"));
        QCOMPARE(ViewHarness::item(root, "eventTitle")->property("textFormat").toInt(), int(Qt::PlainText));
        const QStringList times = ViewHarness::texts(root, "eventTime");
        // The running event comes first and reads "now"; the next one says how long it is until it
        // starts. On failure both texts are printed.
        QVERIFY2(times.value(0).endsWith(" · now"), qPrintable(times.join('|')));
        QVERIFY2(times.value(1).contains(" · in "), qPrintable(times.join('|')));
        // One button for two events: only the first has a meeting link in its URL.
        QCOMPARE(ViewHarness::items(root, "joinButton").size(), 1);
        // The button keeps its own blue and doesn't take the list's green, #34C759.
        QCOMPARE(ViewHarness::item(root, "joinButton")->property("tint").value<QColor>(), QColor("#0A84FF"));
    }

    void todayEmpty()
    {
        Collections c;
        // A list exists but holds no event, so the text below speaks of an empty day and not of
        // having no calendar.
        c.list("work", "Work");
        CalendarStore calendar(c.dir.path());
        calendar.start();
        ViewHarness::registerStore(&calendar);
        auto window = ViewHarness::show("Today/TodayView", {600, 260});
        QVERIFY(window);
        QTRY_VERIFY(find(window.get(), "todayEmpty"));
        QCOMPARE(find(window.get(), "todayEmpty")->property("title").toString(), QStringLiteral("Nothing else today"));
    }

    void systemView_data()
    {
        QTest::addColumn<bool>("battery");
        QTest::addColumn<int>("cards");
        QTest::newRow("no battery") << false << 3;
        QTest::newRow("battery") << true << 4;
    }

    void systemView()
    {
        QFETCH(bool, battery);
        QFETCH(int, cards);
        QTemporaryDir tree;
        // The temporary folder takes the place of the root directory, so the machine's own battery
        // has no say. Without these files the store finds none, and the view shows three gauges in
        // place of four.
        if (battery) {
            QDir().mkpath(tree.filePath("sys/class/power_supply/BAT0"));
            QVERIFY(AtomicFile::write(tree.filePath("sys/class/power_supply/BAT0/type"), "Battery\n"));
            QVERIFY(AtomicFile::write(tree.filePath("sys/class/power_supply/BAT0/capacity"), "42\n"));
        }
        SystemStore system(tree.path(), "/");
        // Called by hand, so the store has its figures before the view is shown and the test
        // doesn't wait for a timer.
        system.update();
        ViewHarness::registerStore(&system);
        auto window = ViewHarness::show("System/SystemView", {656, 220});
        QVERIFY(window);
        QCOMPARE(ViewHarness::items(window->contentItem(), "statGauge").size(), cards);
        // The tree holds at most a battery and no processor figures, so the first gauge stands at
        // 0%.
        QCOMPARE(ViewHarness::texts(window->contentItem(), "gaugeText").first(), QStringLiteral("0%"));
        QVERIFY(ViewHarness::drawn(window->grabWindow()) > 0.05);
        if (!battery)
            return;
        // A new figure counts over from the old one.
        QVERIFY(ViewHarness::texts(window->contentItem(), "gaugeText").contains("42%"));
        QVERIFY(AtomicFile::write(tree.filePath("sys/class/power_supply/BAT0/capacity"), "90\n"));
        system.update();
        // Read straight after the update, when the text is still on its way from 42 to 90; the
        // line after it polls until the count arrives.
        QVERIFY(!ViewHarness::texts(window->contentItem(), "gaugeText").contains("90%"));
        QTRY_VERIFY(ViewHarness::texts(window->contentItem(), "gaugeText").contains("90%"));
    }
};

// Supplies main() for this one class; the moc output of its Q_OBJECT is included after it, where
// the class is already declared.
HALVANE_TEST_GUI_MAIN(TestTodayTabs)
#include "tst_todaytabs.moc"
