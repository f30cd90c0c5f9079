// Text that comes from outside the app, as the tabs show it: a file's name on the shelf or in a
// file action, a page's title and a script's note in Later, a copied text and the app it came
// from, a widget's output and its live activity, a push beside the notch, an alert, a track, a
// reminder and an event from the user's calendars. A control character in it (U+202E reverses
// what follows) is shown where it stands, as a mark, so nothing reads as what it isn't. A
// command, a path, a link or a file name reads left to right in the order of its runs, whatever
// letters it holds.
#include "Actions/FileActions.h"
#include "Agents/AgentSessionList.h"
#include "Agents/AgentStore.h"
#include "Command/CommandHost.h"
#include "Command/CommandResultList.h"
#include "Command/CommandStore.h"
#include "Custom/BuilderItems.h"
#include "Custom/CustomWidget.h"
#include "Custom/OutputParser.h"
#include "Editor/ScreenshotStore.h"
#include "Notch/AlertCenter.h"
#include "Notch/LiveActivity.h"
#include "Notch/NotchModel.h"
#include "Platform/MediaPlayers.h"
#include "Settings/WidgetKeyList.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/VisibleText.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Views/Today/TodayModel.h"
#include "Views/Widgets/WidgetTabSupport.h"
#include "Widgets/CalendarStore.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/ClipCycleCards.h"
#include "Widgets/LaterStore.h"
#include "Widgets/MediaStore.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/ShelfStore.h"

#include <QDir>
#include <QFile>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextLayout>

#include <functional>

namespace {

// "⟨U+202E⟩", as a mark reads.
QString mark(uint code) { return QStringLiteral("\u27e8U+") + QString::number(code, 16).toUpper().rightJustified(4, u'0') + QStringLiteral("\u27e9"); }

// No player on the bus: the store is fed its track by hand.
class NoPlayers final : public MediaPlayers {
public:
    // None of the calls below reaches a bus. The two that take a callback answer before they
    // return, with an empty list of names and with no track, so nothing is left pending when a
    // case ends.
    void start() override { }
    void names(QObject*, Names done) override { done({}); }
    void ask(const QString&, QObject*, Answer done) override { done(std::nullopt); }
    void send(const QString&, Command) override { }
    void setPosition(const QString&, const QString&, qint64) override { }
    void seekBy(const QString&, qint64) override { }
    void open(const QString&) override { }
    // Every player gets this same name, whatever is asked for. It is where the "Radio" text of the
    // "track" row comes from; the track data itself names no player.
    Identity identity(const QString&) const override { return {QStringLiteral("Radio\u202Eoidua"), {}}; }
};

// `body` is joined straight to the closing line, so it has to end in "\r\n" itself, or
// END:VCALENDAR would run on from its last property.
QByteArray calendarFile(const QByteArray& body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + body + "END:VCALENDAR\r\n";
}

// Converts to UTC first, because the trailing Z declares the time as UTC; a local time written
// with a Z would shift the event by the zone's offset.
QByteArray stamp(const QDateTime& t) { return t.toUTC().toString("yyyyMMdd'T'HHmmss'Z'").toLatin1(); }

// Every text the view holds, shown items only.
void everyText(QQuickItem* item, QStringList& into)
{
    // A hidden item ends the walk for its whole subtree. Only visibility counts here: an item that
    // is transparent or scrolled out of sight is still read.
    if (!item->isVisible())
        return;
    // Read by property name, so any item type with a `text` property is covered, not just Text. An
    // item without one gives an invalid variant and is passed over, but its children are still
    // visited.
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty())
        into << text.toString();
    for (QQuickItem* child : item->childItems())
        everyText(child, into);
}

// Every shown text item holding `text`: Text, TextEdit and TextInput items.
void textItems(QQuickItem* item, const QString& text, QList<QQuickItem*>& into)
{
    if (!item->isVisible())
        return;
    // The font is asked for because outOfOrder() lays the text out with it. This also drops
    // wrappers that merely carry a `text` property for a child to show.
    if (item->property("text").toString().contains(text) && item->property("font").isValid())
        into << item;
    for (QQuickItem* child : item->childItems())
        textItems(child, text, into);
}

// Where each of `runs` stands on screen in `item`'s text, laid out as the item lays it out (its
// font, its width, its wrapping): the runs on one line must follow each other from left to
// right in the order they are written. Says what is out of order; empty when none is.
QString outOfOrder(QQuickItem* item, const QStringList& runs)
{
    const QString text = item->property("text").toString();
    QTextLayout layout(text, item->property("font").value<QFont>());
    QTextOption option;
    // 0 is NoWrap in QML as in QTextOption, and an item without a `wrapMode` property reads as 0
    // too. Any other mode is laid out as wrapping at words, or anywhere when a word doesn't fit.
    option.setWrapMode(item->property("wrapMode").toInt() == 0 ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each line needs its width before the next one is created, since the width decides where the
    // next begins. Unwrapped text gets a width of a million, so it stays on one line however
    // narrow the item is.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(item->property("wrapMode").toInt() == 0 ? 1e6 : item->width());
    layout.endLayout();
    // The horizontal span of one run, and the line it starts on.
    struct Place {
        int line;
        qreal left, right;
    };
    QList<Place> places;
    qsizetype from = 0;
    for (const QString& run : runs) {
        // The search resumes after the previous run, so a short run such as "1" can't match an
        // earlier place. In "rm -rf", "rm" is found at 0 and the search for "rf" starts at 2 and
        // finds it at 4.
        const qsizetype at = text.indexOf(run, from);
        if (at < 0)
            return QStringLiteral("no run \"%1\" in \"%2\"").arg(run, text);
        from = at + run.size();
        const QTextLine line = layout.lineForTextPosition(int(at));
        // For a right-to-left run the first character stands at the right, so `a` is larger than
        // `b`. Taking the smaller and the larger gives the left and right edges for both
        // directions.
        const qreal a = line.cursorToX(int(at));
        const qreal b = line.cursorToX(int(from));
        places << Place{line.lineNumber(), std::min(a, b), std::max(a, b)};
    }
    // Only neighbours on the same line are compared, as a run on a later line may well start
    // further left. Half a pixel of overlap is allowed for rounding: after a right edge at 40, a
    // left edge at 39.7 passes and one at 39.4 doesn't.
    for (qsizetype i = 1; i < places.size(); ++i)
        if (places[i].line == places[i - 1].line && places[i].left < places[i - 1].right - 0.5)
            return QStringLiteral("\"%1\" shows left of \"%2\" in \"%3\"").arg(runs[i], runs[i - 1], text);
    return {};
}

// The command bar's sources: the agents and the clipboard of the case.
class BarHost final : public CommandHost {
public:
    // Plain pointers to stores owned by the test class. Each command bar case sets the agents and
    // the clipboard before commandBar() is called, with null for the source it leaves out;
    // commandBar() fills in the model.
    NotchModel* notch = nullptr;
    AgentStore* agentStore = nullptr;
    ClipboardStore* clips = nullptr;
    NotchModel* model() override { return notch; }
    AgentStore* agents() override { return agentStore; }
    ClipboardStore* clipboard() override { return clips; }
};

// What one case puts in front of the user: the view, its size and the properties it is given.
struct Shown {
    // An empty view name means the case could not be set up, and both view tests check for it
    // before they show anything.
    QString view;
    QSize size;
    QVariantMap properties;
};

} // namespace

// Each view test takes its row's tag as the case name, has setUp() build the stores and choose the
// view, then shows that view and reads the texts back from its items. The stores are members
// because ViewHarness::stores() is given raw pointers to them, which the view still uses after
// setUp() has returned.
class TestOutsideText : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    NotchModel m_model{Defaults::shared()};
    FileActions m_actions;
    ScreenshotStore m_shots{Defaults::shared()};
    // The shelf is built on these settings by reference, so they are declared before it and, when
    // the test object goes, destroyed after it.
    std::unique_ptr<Defaults> m_settings;
    std::unique_ptr<ShelfStore> m_shelf;
    std::unique_ptr<LaterStore> m_later;
    std::unique_ptr<ClipboardStore> m_clips;
    std::unique_ptr<MediaStore> m_media;
    std::unique_ptr<RemindersStore> m_reminders;
    std::unique_ptr<CalendarStore> m_calendar;
    std::unique_ptr<WidgetTabSupport> m_tabs;
    std::unique_ptr<CustomWidget> m_widget;
    AgentStore m_agents;
    BarHost m_barHost;
    std::unique_ptr<CommandStore> m_bar;

    // The command bar opened on `query`, over the case's stores.
    Shown commandBar(const QString& query)
    {
        // Expects the agents and clipboard pointers of `m_barHost` to be set already. The query is
        // entered before the view exists, so the view starts on a bar that is already open.
        m_barHost.notch = &m_model;
        m_bar = std::make_unique<CommandStore>(Defaults::shared(), [this] { return &m_barHost; });
        m_bar->open(query);
        ViewHarness::stores() = {m_bar.get(), &m_model};
        return {"Command/CommandBarView", {656, 240}, {}};
    }

    // A Claude Code session in `cwd` waiting on a request to run `command`.
    static AgentSession asking(const QString& cwd, const QString& command)
    {
        AgentSession s = AgentSession::created(AgentKind::claude, QStringLiteral("s1"), QDateTime::currentDateTimeUtc());
        s.cwd = cwd;
        s.state = AgentState::needsApproval;
        s.tool = QStringLiteral("Bash");
        s.message = QStringLiteral("Bash: ") + command;
        const QJsonObject input{{"command", command}};
        // The detail is derived from the same tool, input and folder that the request carries, so
        // the card shows what detailFor() makes of the command and not a text written for the
        // test.
        s.pending = PendingPermission{QStringLiteral("r1"), QStringLiteral("Bash"), PendingPermission::detailFor(QStringLiteral("Bash"), input, cwd), {}, {}, QDateTime::currentDateTimeUtc(), input, {}, {}};
        return s;
    }

    // Creates a real file, so the views are given a path that exists on disk. The path comes back
    // whether or not the file could be opened for writing.
    QString file(const QString& name)
    {
        QFile f(m_dir.filePath(name));
        if (f.open(QIODevice::WriteOnly))
            f.write("%PDF-1.4\n");
        return m_dir.filePath(name);
    }

    // The items go to disk before the store is made, so they arrive through the store's own
    // loading. An empty list matters as well: it replaces what an earlier case left in the file.
    void laterItems(const QList<LaterItem>& items)
    {
        QDir().mkpath(Paths::root());
        QVERIFY(AtomicFile::write(LaterStore::file(), encodeLaterItems(items)));
        m_later = std::make_unique<LaterStore>(Defaults::shared());
        m_later->load();
        ViewHarness::stores() = {m_later.get(), &m_model};
    }

    void clipItems(const QList<ClipItem>& items)
    {
        // The old store goes before the file is replaced, so no store from an earlier case is
        // alive while its file changes beneath it.
        m_clips.reset();
        QDir().mkpath(Paths::root());
        QVERIFY(AtomicFile::write(Paths::clipboard(), encodeClipItems(items)));
        m_clips = std::make_unique<ClipboardStore>(Defaults::shared());
        m_clips->start();
        ViewHarness::stores() = {m_clips.get(), &m_model};
    }

    // A calendars folder with one list holding `ics`.
    QString calendars(const QString& name, const QByteArray& ics)
    {
        // The folder is named after the case, so the reminder and the event never share a
        // calendar. The bytes e2 80 ae in the list's name are U+202E in UTF-8, which the
        // "reminder" row expects to see as "Home " and a mark.
        const QString root = m_dir.filePath(QStringLiteral("calendars-") + name);
        QDir().mkpath(root + "/home");
        AtomicFile::write(root + "/home/displayname", QByteArrayLiteral("Home \xe2\x80\xae"));
        AtomicFile::write(root + "/home/color", QByteArrayLiteral("#FF9500"));
        AtomicFile::write(root + "/home/" + name + ".ics", ics);
        return root;
    }

    // Sets the stores up for one case and says what is shown.
    Shown setUp(const QString& name)
    {
        const QDateTime now = QDateTime::currentDateTime();
        // The names compared here are the row tags of the two data functions and have to match
        // them letter for letter. A tag without a branch falls through to the empty result at the
        // end, and its row fails.
        if (name == "shelved file") {
            // A new file name for each case, so the shelf starts with nothing carried over from
            // another one.
            m_settings = std::make_unique<Defaults>(m_dir.filePath(QUuid::createUuid().toString() + ".json"));
            m_shelf = std::make_unique<ShelfStore>(*m_settings);
            // Shown raw, this name would read as "invoiceexe.pdf": the override turns "fdp.exe"
            // around into "exe.pdf", and a program looks like a document.
            m_shelf->add({QUrl::fromLocalFile(file(QStringLiteral("invoice\u202Efdp.exe")))});
            ViewHarness::stores() = {m_shelf.get(), &m_actions, &m_model};
            return {"Shelf/ShelfView", {656, 230}, {}};
        }
        if (name == "file action's file") {
            // This view is given only a path. The list is emptied so that no store of an earlier
            // case stays in it.
            ViewHarness::stores() = {};
            return {"Actions/FileThumb", {120, 120}, {{"path", file(QStringLiteral("invoice\u202Efdp.exe"))}}};
        }
        if (name == "page title in Later") {
            LaterItem link{QUuid::createUuid(), LaterItem::Kind::Link, QStringLiteral("Quarterly \u202Etroper"), QStringLiteral("https://example.com/q"), std::nullopt, {}, false, now.addSecs(-60), QStringLiteral("link")};
            laterItems({link});
            return {"Later/LaterView", {656, 240}, {}};
        }
        if (name == "script's note in Later") {
            // Starts from an empty list and adds the note through the store, so the text takes the
            // path of a script's note and not that of a loaded file.
            laterItems({});
            m_later->add(QStringLiteral("pay \u202Etxt.exe today #bills"), QStringLiteral("script"));
            return {"Later/LaterView", {656, 240}, {}};
        }
        if (name == "copied text and its app") {
            // The text and the app's name each hold a control, a different one, so a view that
            // marks only one of them fails the row.
            clipItems({{QUuid::createUuid(), QStringLiteral("rename \u202Egnp.exe"), now.addSecs(-300), QStringLiteral("Term\u2066inal")}});
            return {"Clipboard/ClipboardView", {656, 240}, {}};
        }
        if (name == "copied text in the cycle") {
            clipItems({{QUuid::createUuid(), QStringLiteral("rename \u202Egnp.exe"), now.addSecs(-300), QStringLiteral("Term\u2066inal")}});
            // This state sits in the model that all cases share, so init() clears it again before
            // the next row.
            m_model.setClipCycle(0);
            ViewHarness::stores() << &m_model;
            return {"Clipboard/ClipCycleView", {656, 230}, {}};
        }
        if (name == "widget output") {
            m_tabs = std::make_unique<WidgetTabSupport>();
            ViewHarness::stores() = {m_tabs.get()};
            const WidgetContent content = OutputParser::parse(QStringLiteral(
                                                                  R"({"type": "list", "items": [{"title": "Build \u202Edeliaf", "subtitle": "main", "trailing": "2m"}]})"))
                                              .first;
            return {"Widgets/WidgetContentView", {644, 214}, {{"content", QVariant::fromValue(content)}, {"fallbackTitle", "CI"}}};
        }
        if (name == "widget's live activity") {
            m_tabs = std::make_unique<WidgetTabSupport>();
            ViewHarness::stores() = {m_tabs.get()};
            WidgetManifest manifest;
            manifest.title = QStringLiteral("Build");
            manifest.entry = QStringLiteral("run.sh");
            m_widget = std::make_unique<CustomWidget>(Defaults::shared(), QStringLiteral("wla"), m_dir.filePath("wla"), manifest, now);
            m_widget->setContent(WidgetContent::makeStat(QStringLiteral("42"), {}, {}));
            // The control is only in the live activity; the title "Build" and the stat "42" are
            // plain. The row can therefore pass only if the widget's view shows the live text.
            m_widget->setLive(WidgetLive{QStringLiteral("bolt.fill"), QStringLiteral("WLA \u202Eexe.txt"), Status::critical});
            return {"Custom/CustomWidgetView", {644, 214}, {{"widget", QVariant::fromValue<QObject*>(m_widget.get())}}};
        }
        // Both cases show the same session and differ in the runs they look for: "approval card"
        // checks the texts that hold "rm", "agent row" every text with the Hebrew letters in it.
        if (name == "approval card" || name == "agent row") {
            ViewHarness::stores() = {&m_agents};
            // Without isolation, digits after Hebrew letters join the right-to-left run, so the
            // folder's "1 2" would show as "2 1" to the left of the letters.
            const AgentSession s = asking(QStringLiteral("/home/me/src/\u05D0\u05D1\u05D2 1 2"), QStringLiteral("rm -rf ./build \u05D0\u05D1\u05D2 1 2 /home"));
            return {"Agents/AgentRow", {620, 260}, {{"session", QVariant::fromValue(s)}}};
        }
        if (name == "agent in the command bar") {
            // Without a title of its own, the session is named by its project's folder.
            AgentSession s = asking(QStringLiteral("/home/me/src/\u05D0\u05D1\u05D2 1 2"), QStringLiteral("make"));
            s.title.reset();
            // The session is put straight into the list model, and the clipboard is left out
            // below, so what the bar finds for "agent" can't come from a copied text.
            m_agents.sessionModel()->setSessions({s});
            m_barHost.agentStore = &m_agents;
            m_barHost.clips = nullptr;
            return commandBar(QStringLiteral("agent"));
        }
        if (name == "copied link in the command bar") {
            // The digits follow the Hebrew part of the path. Laid out plainly, "1/2" would count
            // as one number and stand to the left of the letters, as though it came first in the
            // path.
            clipItems({{QUuid::createUuid(), QStringLiteral("https://example.com/\u05D0\u05D1\u05D2/1/2"), now.addSecs(-300), QStringLiteral("Browser")}});
            m_barHost.agentStore = nullptr;
            m_barHost.clips = m_clips.get();
            return commandBar(QStringLiteral("example"));
        }
        if (name == "agent beside the notch") {
            ViewHarness::stores() = {&m_shots, &m_model};
            LiveInputs in;
            // The only input that is filled in, so the activity chosen below comes from this
            // session.
            in.needingUser = {{QStringLiteral("claude:s1"), QStringLiteral("\u05D0\u05D1\u05D2 1 2"), QStringLiteral("needsApproval"), QStringLiteral("claude")}};
            return {"LiveActivityView", {420, 32}, {{"live", QVariant::fromValue(*LiveActivities::choose(in))}, {"notchWidth", 180}}};
        }
        if (name == "shelved file with runs") {
            m_settings = std::make_unique<Defaults>(m_dir.filePath(QUuid::createUuid().toString() + ".json"));
            m_shelf = std::make_unique<ShelfStore>(*m_settings);
            m_shelf->add({QUrl::fromLocalFile(file(QStringLiteral("report \u05D0\u05D1\u05D2 1 2.pdf")))});
            ViewHarness::stores() = {m_shelf.get(), &m_actions, &m_model};
            return {"Shelf/ShelfView", {656, 230}, {}};
        }
        if (name == "copied link") {
            clipItems({{QUuid::createUuid(), QStringLiteral("https://example.com/\u05D0\u05D1\u05D2/1/2"), now.addSecs(-300), QStringLiteral("Browser")}});
            return {"Clipboard/ClipboardView", {656, 240}, {}};
        }
        if (name == "push beside the notch") {
            ViewHarness::stores() = {&m_shots, &m_model};
            // U+200B has no width, so raw it would leave "ok" looking untouched; the row expects
            // its mark after the word.
            const LiveActivity live = LiveActivities::pushLive({QStringLiteral("p1"), QStringLiteral("bell"), QStringLiteral("Deploy \u202Edeliaf"), QStringLiteral("ok\u200B"), std::nullopt});
            return {"LiveActivityView", {420, 32}, {{"live", QVariant::fromValue(live)}, {"notchWidth", 180}}};
        }
        if (name == "alert") {
            ViewHarness::stores() = {&m_model};
            // The detail holds a properly closed pair, U+2067 and U+2069. Balanced controls have
            // to be marked as well, both the opening and the closing one.
            AlertBannerItem alert{QStringLiteral("a1"), QStringLiteral("bell"), QColor("#FF9F0A"), QStringLiteral("Call \u202Ekoob"), QStringLiteral("from \u2067work\u2069"), {}, true, 0};
            return {"Open/AlertBanner", {420, 90}, {{"alert", QVariant::fromValue(alert)}}};
        }
        if (name == "track") {
            m_media = std::make_unique<MediaStore>(std::make_unique<NoPlayers>());
            // The track is handed over as a player's message would be. The bus name beside it
            // identifies the player, whose shown name then comes from NoPlayers::identity().
            m_media->handle({{"Player State", "Playing"}, {"Name", "Song \u202Eeman"}, {"Artist", "Band\u200F"}, {"Album", "Best"}, {"Track ID", "/t/1"}},
                            QStringLiteral("org.mpris.MediaPlayer2.radio"));
            ViewHarness::stores() = {m_media.get()};
            return {"Media/MediaView", {560, 170}, {}};
        }
        if (name == "reminder") {
            // A hex escape in a C++ string takes in every hex digit that follows. "\xaetner" works
            // because "t" is not one; a text going on with a digit or a letter from a to f needs
            // the literal split after the escape.
            m_reminders = std::make_unique<RemindersStore>(calendars(name, calendarFile("BEGIN:VTODO\r\nUID:r1\r\nSUMMARY:Pay \xe2\x80\xaetner\r\nDESCRIPTION:see \xe2\x80\x8bnote\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\n")));
            // The spy is connected before the request. wait() counts only a signal that arrives
            // while it waits, so the loading has to finish after requestAccess() returns; after
            // five seconds the empty result fails the row.
            QSignalSpy loaded(m_reminders.get(), &RemindersStore::loaded);
            m_reminders->requestAccess();
            if (!loaded.wait(5000))
                return {};
            ViewHarness::stores() = {m_reminders.get(), &m_model};
            return {"Reminders/RemindersView", {600, 260}, {}};
        }
        if (name == "calendar event") {
            // The event lies just ahead, from 30 to 60 minutes after `now`: at 10:00 it runs from
            // 10:30 to 11:00. Fixed times would sooner or later be in the past.
            m_calendar = std::make_unique<CalendarStore>(calendars(name, calendarFile("BEGIN:VEVENT\r\nUID:e1\r\nSUMMARY:Stand\xe2\x80\xae"
                                                                                      "pu\r\nDTSTART:"
                                                                                      + stamp(now.addSecs(1800)) + "\r\nDTEND:" + stamp(now.addSecs(3600)) + "\r\nEND:VEVENT\r\n")));
            m_calendar->start();
            QSignalSpy read(m_calendar.get(), &CalendarStore::eventsChanged);
            // The events may be there already, and waiting then would only cost the full five
            // seconds. The result of the wait is not looked at: if nothing arrives, the test fails
            // later on the missing text.
            if (m_calendar->events().isEmpty())
                read.wait(5000);
            ViewHarness::stores() = {m_calendar.get()};
            return {"Today/TodayView", {600, 260}, {}};
        }
        return {};
    }

private slots:
    void init()
    {
        QmlWarnings::failTest();
        m_model.setClipCycle(std::nullopt);
    }

    // Each case puts a text holding hidden controls in front of the user; every one of them
    // reads on screen as its mark, in place, and no text of the view holds a hidden character.
    void shownWhereTheyStand_data()
    {
        QTest::addColumn<QStringList>("marked");
        // Spelled out as "⟨U+202E⟩", visible characters only, so an expected text can't itself
        // hold the control it stands for.
        const QString rlo = mark(0x202E);
        QTest::newRow("shelved file") << QStringList{"invoice" + rlo + "fdp.exe"};
        QTest::newRow("file action's file") << QStringList{"invoice" + rlo + "fdp.exe"};
        QTest::newRow("page title in Later") << QStringList{"Quarterly " + rlo + "troper"};
        // The expected text ends before "#bills", so the row says nothing about how the tag is
        // shown.
        QTest::newRow("script's note in Later") << QStringList{"pay " + rlo + "txt.exe today"};
        QTest::newRow("copied text and its app") << QStringList{"rename " + rlo + "gnp.exe", "Term" + mark(0x2066) + "inal"};
        // "from " is added by the view, so this also checks that the app's name is marked inside a
        // longer text.
        QTest::newRow("copied text in the cycle") << QStringList{"rename " + rlo + "gnp.exe", "from Term" + mark(0x2066) + "inal"};
        QTest::newRow("widget output") << QStringList{"Build " + rlo + "deliaf"};
        QTest::newRow("widget's live activity") << QStringList{"WLA " + rlo + "exe.txt"};
        QTest::newRow("push beside the notch") << QStringList{"Deploy " + rlo + "deliaf", "ok" + mark(0x200B)};
        QTest::newRow("alert") << QStringList{"Call " + rlo + "koob", "from " + mark(0x2067) + "work" + mark(0x2069)};
        QTest::newRow("track") << QStringList{"Song " + rlo + "eman", "Band" + mark(0x200F), "Radio" + rlo + "oidua"};
        // The three texts come from different places: the task's summary, its description and the
        // name of the list it is in.
        QTest::newRow("reminder") << QStringList{"Pay " + rlo + "tner", "see " + mark(0x200B) + "note", "Home " + rlo};
        QTest::newRow("calendar event") << QStringList{"Stand" + rlo + "pu"};
    }
    void shownWhereTheyStand()
    {
        QFETCH(QStringList, marked);
        const Shown shown = setUp(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(!shown.view.isEmpty());
        const auto window = ViewHarness::show(shown.view, shown.size, shown.properties);
        QVERIFY(window);
        QStringList texts;
        // Starts afresh on each try, because a view may still be filling in. An expected text may
        // be part of a longer one, and every one of them has to be found in the same pass.
        const auto read = [&] {
            texts.clear();
            everyText(window->contentItem(), texts);
            for (const QString& wanted : marked)
                if (!std::any_of(texts.cbegin(), texts.cend(), [&](const QString& t) { return t.contains(wanted); }))
                    return false;
            return true;
        };
        // On failure the message lists what the last pass saw, which tells a raw or altered text
        // from one that was never shown.
        QTRY_VERIFY2(read(), qPrintable(QStringLiteral("shown: ") + texts.join(QStringLiteral(" | "))));
        // Covers every visible text and not just the expected ones, so a second label that shows
        // the same name raw is caught too. Line breaks and tabs are let through, as they are
        // ordinary layout in a text.
        for (const QString& text : std::as_const(texts))
            for (const QChar c : text)
                QVERIFY2(c == u'\n' || c == u'\t' || !VisibleText::isHidden(c.unicode()), qPrintable(text));
    }

    // A command, a path, a link or a file name holding right-to-left letters and digits: its
    // runs show from left to right in the order they are written (and run), each read in its
    // own direction, wherever it is shown.
    void runsReadInOrder_data()
    {
        QTest::addColumn<QStringList>("runs");
        const QString hebrew = QStringLiteral("\u05D0\u05D1\u05D2");
        // The runs have to be given in the order they are written, since outOfOrder() searches
        // forward only. Punctuation between them is left out and so not checked.
        QTest::newRow("approval card") << QStringList{"rm", "rf", "build", hebrew, "1", "2", "home"};
        QTest::newRow("agent row") << QStringList{hebrew, "1", "2"};
        QTest::newRow("agent beside the notch") << QStringList{hebrew, "1", "2"};
        QTest::newRow("shelved file with runs") << QStringList{"report", hebrew, "1", "2", "pdf"};
        QTest::newRow("copied link") << QStringList{"https", "example", "com", hebrew, "1", "2"};
        QTest::newRow("agent in the command bar") << QStringList{hebrew, "1", "2"};
        QTest::newRow("copied link in the command bar") << QStringList{"https", "example", "com", hebrew, "1", "2"};
    }
    void runsReadInOrder()
    {
        QFETCH(QStringList, runs);
        const Shown shown = setUp(QString::fromUtf8(QTest::currentDataTag()));
        QVERIFY(!shown.view.isEmpty());
        const auto window = ViewHarness::show(shown.view, shown.size, shown.properties);
        QVERIFY(window);
        // The result is used without a check for the end, so every row must include at least one
        // right-to-left run.
        const QString rightToLeft = *std::find_if(runs.cbegin(), runs.cend(), [](const QString& r) { return r.isRightToLeft(); });
        QList<QQuickItem*> items;
        // Cleared on every try, or an item found twice would be listed twice. The last part of the
        // comma expression is the condition that is waited for.
        QTRY_VERIFY((items.clear(), textItems(window->contentItem(), rightToLeft, items), !items.isEmpty()));
        // Drops texts that share the letters but are something else. For "approval card" the
        // folder's name goes, as it has no "rm", and the command stays; in a row that starts with
        // the Hebrew run nothing is dropped.
        items.removeIf([&](QQuickItem* i) { return !i->property("text").toString().contains(runs.first()); });
        QStringList checked;
        for (QQuickItem* item : std::as_const(items)) {
            // Order alone is not enough. A text whose first strong letter is Hebrew counts as
            // right-to-left and would be set from the right, so a name like the folder's needs
            // something left-to-right ahead of it.
            QVERIFY2(outOfOrder(item, runs).isEmpty(), qPrintable(outOfOrder(item, runs)));
            // Left to right: a line that starts with right-to-left letters is not set to the right.
            QVERIFY(!item->property("text").toString().isRightToLeft());
            checked << item->property("text").toString();
        }
        // If the filter had removed every item, the loop would have checked nothing and the test
        // would pass without proof.
        QVERIFY2(!checked.isEmpty(), qPrintable(runs.join(' ')));
    }

    // What other views and the command bar read: the role or property carries the mark, and
    // what is stored stays as it came.
    void rolesMarkAndKeep()
    {
        const QString rlo = mark(0x202E);
        CommandResultList results;
        CommandItem item;
        item.title = QStringLiteral("Quarterly \u202Etroper");
        item.subtitle = QStringLiteral("example.com/\u200Bq");
        results.setItems({item});
        const QModelIndex row = results.index(0);
        // The same item is read in two ways: through the roles it carries marks, while items()
        // below still returns the title with its raw control. Marking the stored title instead
        // would change what gets used or opened.
        QCOMPARE(results.data(row, CommandResultList::TitleRole).toString(), "Quarterly " + rlo + "troper");
        QCOMPARE(results.data(row, CommandResultList::SubtitleRole).toString(), "example.com/" + mark(0x200B) + "q");
        QCOMPARE(results.items().first().title, QStringLiteral("Quarterly \u202Etroper"));

        const ScreenshotShot shot{m_dir.filePath(QStringLiteral("shot\u202Egnp.sh")), QDateTime::currentDateTime()};
        // Read through the meta-object, which is how QML reaches a gadget's property, while name()
        // is what C++ code gets. If the property were renamed, the lookup would give an empty text
        // and the comparison would fail. Raw, the name would read as "shoths.png".
        QCOMPARE(ScreenshotShot::staticMetaObject.property(ScreenshotShot::staticMetaObject.indexOfProperty("name")).readOnGadget(&shot).toString(),
                 "shot" + rlo + "gnp.sh");
        QCOMPARE(shot.name(), QStringLiteral("shot\u202Egnp.sh"));

        const BuilderStep step{QStringLiteral("s1"), QStringLiteral("doc"), QStringLiteral("Wrote widget\u202Ehs.py"), false};
        // Here too the property is read as QML reads it. Raw, the end of this step would show as
        // "widgetyp.sh", a shell script in place of a Python file.
        QCOMPARE(BuilderStep::staticMetaObject.property(BuilderStep::staticMetaObject.indexOfProperty("text")).readOnGadget(&step).toString(),
                 "Wrote widget" + rlo + "hs.py");

        // A widget key's name, as its Settings row shows it; its label and widget's title are prose.
        WidgetKeyList keys;
        keys.setRows({{nullptr, QStringLiteral("w"), QStringLiteral("Weather\u202E"), QStringLiteral("TOKEN_\u05D0\u05D1\u05D2_1"), true, false, false}});
        // The leading U+200E sets the line left to right, and U+2068 and U+2069 wrap each run,
        // here "TOKEN", the Hebrew letters and "1", so that none reorders its neighbours. The
        // underscores and the plus sign in the mark carry a backslash, so they are taken as plain
        // characters.
        QCOMPARE(keys.data(keys.index(0), WidgetKeyList::SubtitleRole).toString(),
                 "\u200E\u2068TOKEN\u2069\\_\u2068\u05D0\u05D1\u05D2\u2069\\_\u20681\u2069 · used by Weather" + QString(rlo).replace("+", "\\+"));
        // Asks only that the raw control is gone from the title; what stands in its place is not
        // checked here.
        QVERIFY(!keys.data(keys.index(0), WidgetKeyList::TitleRole).toString().contains(QChar(0x202E)));

        NotchFlash flash{QStringLiteral("f"), QStringLiteral("tray"), QStringLiteral("Shelved invoice\u202Efdp.exe"), QString()};
        QCOMPARE(NotchFlash::staticMetaObject.property(NotchFlash::staticMetaObject.indexOfProperty("text")).readOnGadget(&flash).toString(),
                 "Shelved invoice" + rlo + "fdp.exe");
    }
};

// The class with Q_OBJECT lives in this source file and not in a header, so the generated .moc has
// to be included after it, or its meta-object code would be missing at link time.
HALVANE_TEST_GUI_MAIN(TestOutsideText)
#include "tst_outsidetext.moc"
