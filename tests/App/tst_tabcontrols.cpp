// The controls on the notch's tabs that keep something, each operated as a user does (a click
// through XTEST on the running app, a menu opened and an item picked, a slider clicked along its
// track) and judged twice: by what lands on disk, read back (the settings file with exactly the
// one setting the row names changed to the row's value and no other, or the tab's own file), and
// by what the user sees next, read through the test probe (the clock's text, the pin beside the
// title, the row's message). The app runs as its own process on a private Xvfb under openbox, with
// a note on the Later list, a script for the Focus timer and a coding agent waiting for approval.

#include "Agents/SpoolFixture.h"
#include "ProbedMenus.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Widgets/LaterStore.h"
#include "QuietSpan.h"
#include "XvfbTest.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Where a control keeps what it is set to.
enum class Kept {
    Settings, // the settings file: the row's key, or no key at all when it keeps nothing there
    LaterFile, // the Later list's file: the note's "pinned"
    Answer, // the agent's answers folder: the decision (`value`) for the waiting request
    Reminder, // a reminder list's folder: a new reminder, due `value` seconds after it was typed
};

// How the user sets it.
enum class Gesture {
    Click, // a click on the control
    Menu, // a click on the control, then on the menu's first item that ends with `choice`
    Slider, // a click on the slider's track at `along` of its width
    Type, // a click in the field, `choice` typed key by key, then Return
};

struct Row {
    QString tab;
    QString control; // a step of the control's path, as the probe names it
    QString text = {}; // and its text, where the step names more than one
    Gesture gesture = Gesture::Click;
    QString choice = {}; // the menu item, or the text typed
    double along = 0; // where on the slider
    QString hover = {}; // the control the pointer rests on first, for one shown under it only
    QJsonObject start = {}; // settings in the file before, as another program writes them
    Kept kept = Kept::Settings;
    QString key = {};
    QJsonValue value = {};
    double slack = 0; // how far a measure may land from `value`
    QString shows = {}; // the item, by its name, that shows the effect...
    QString reads = {}; // ...and what it reads (a pattern of its whole text); empty: it shows
    QString thenPress = {}; // a control pressed after, and what `shows` reads then
    QString thenReads = {};
    bool relaunch = false; // the effect shows again once the app is started anew
};

const QString kNote = QStringLiteral("Read the tab controls note");
const QString kScript = QStringLiteral("quiet-hours");
// Claude Code's suggestion of a standing rule, offered with its request: what Always answers with.
const QJsonObject kSuggestion{{"type", "addRules"},
                              {"rules", QJsonArray{QJsonObject{{"toolName", "Bash"}, {"ruleContent", "make check"}}}},
                              {"behavior", "allow"},
                              {"destination", "localSettings"}};

// Expected values are the design's: the Focus lengths 15, 25 and 50 minutes (not kept between
// launches), its modes, noises and volume; the pin of a Later note; Always with the agent's rule.
const QList<std::pair<const char*, Row>>& table()
{
    static const QList<std::pair<const char*, Row>> rows{
        {"focus: Stopwatch",
         {.tab = "focus", .control = "option-Stopwatch", .start = {{"focusMode", "timer"}}, .key = "focusMode", .value = "stopwatch", .shows = "phase", .reads = "STOPWATCH", .relaunch = true}},
        {"focus: Timer",
         {.tab = "focus", .control = "option-Timer", .start = {{"focusMode", "stopwatch"}}, .key = "focusMode", .value = "timer", .shows = "clock", .reads = "25:00"}},
        {"focus: sound › Brown noise",
         {.tab = "focus", .control = "soundMenu", .gesture = Gesture::Menu, .choice = "Brown noise", .start = {{"focusSound", "Off"}}, .key = "focusSound", .value = "Brown noise", .shows = "volume"}},
        {"focus: sound › Off",
         {.tab = "focus", .control = "soundMenu", .gesture = Gesture::Menu, .choice = "Off", .start = {{"focusSound", "Pink noise"}}, .key = "focusSound", .value = "Off", .shows = "soundMenu", .reads = "Sound"}},
        {"focus: volume",
         {.tab = "focus", .control = "volume", .gesture = Gesture::Slider, .along = 0.9, .start = {{"focusSound", "White noise"}, {"focusVolume", 0.2}}, .key = "focusVolume", .value = 0.9, .slack = 0.15}},
        {"focus: scripts › when focus starts",
         {.tab = "focus", .control = "scriptsMenu", .gesture = Gesture::Menu, .choice = kScript, .start = {{"focusStartShortcut", ""}, {"focusEndShortcut", ""}}, .key = "focusStartShortcut", .value = kScript, .shows = "scriptsMenu", .reads = "Scripts on"}},
        // The length is the timer's own and no setting: the clock shows it and counts down from it.
        {"focus: 50 min",
         {.tab = "focus", .control = "option-50", .start = {{"focusMode", "timer"}}, .shows = "clock", .reads = "50:00", .thenPress = "startPause", .thenReads = "49:5\\d"}},
        {"focus: 15 min",
         {.tab = "focus", .control = "option-15", .start = {{"focusMode", "timer"}}, .shows = "clock", .reads = "15:00", .thenPress = "startPause", .thenReads = "14:5\\d"}},
        {"later: Pin",
         {.tab = "later", .control = "laterButtons", .text = "Pin", .hover = "LaterRow", .kept = Kept::LaterFile, .shows = "laterPin", .relaunch = true}},
        {"screenshots: Show my screenshots",
         {.tab = "screenshots", .control = "enable", .start = {{"screenshotsEnabled", false}}, .key = "screenshotsEnabled", .value = true, .shows = "strip"}},
        // The colour the desktop's picker gives (the probe's stand-in: 40, 110, 220), kept for the
        // swatches; the notch closes for the pick and says beside it what it copied.
        {"tools: Pick colour",
         {.tab = "tools", .control = "pickColor", .start = {{"pickedColors", QJsonArray{}}}, .key = "pickedColors", .value = QJsonArray{"#286EDC"}, .shows = "liveLeftText", .reads = "#286EDC"}},
        // Due in two hours from the moment it is typed; the row shows that time.
        {"reminders: due in 2 hours",
         {.tab = "reminders", .control = "addField", .gesture = Gesture::Type, .choice = "Call bank in 2 hours", .kept = Kept::Reminder, .value = 2 * 3600, .shows = "statusText", .reads = "Added · in 2 hours"}},
        {"agents: Allow",
         {.tab = "agents", .control = "allow", .kept = Kept::Answer, .value = QJsonObject{{"behavior", "allow"}}, .shows = "message", .reads = "Allowed from the notch"}},
        {"agents: Always",
         {.tab = "agents", .control = "always", .kept = Kept::Answer, .value = QJsonObject{{"behavior", "allow"}, {"updatedPermissions", QJsonArray{kSuggestion}}}, .shows = "message", .reads = "Always allowed from the notch"}},
        {"agents: Deny",
         {.tab = "agents", .control = "deny", .kept = Kept::Answer, .value = QJsonObject{{"behavior", "deny"}, {"message", "The user denied this from the notch (Halvane)."}}, .shows = "message", .reads = "Denied from the notch"}},
    };
    return rows;
}

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// The Later list's one note, as its file holds it.
QJsonObject laterNote()
{
    QFile file(LaterStore::file());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const QJsonArray items = doc.isArray() ? doc.array() : doc.object().value(QStringLiteral("items")).toArray();
    return items.size() == 1 ? items.first().toObject() : QJsonObject();
}

// The reminders written to the lists' folders: each file's title and its due time.
QList<std::pair<QString, QDateTime>> reminders()
{
    static const QRegularExpression summary(QStringLiteral("^SUMMARY:(.*)$"), QRegularExpression::MultilineOption);
    static const QRegularExpression due(QStringLiteral("^DUE[^:\\r\\n]*:(\\d{8}T\\d{6})(Z?)"), QRegularExpression::MultilineOption);
    QList<std::pair<QString, QDateTime>> out;
    QDirIterator files(QDir::homePath() + QStringLiteral("/.halvane/calendars"), {QStringLiteral("*.ics")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch d = due.match(text);
        QDateTime at = d.hasMatch() ? QDateTime::fromString(d.captured(1), QStringLiteral("yyyyMMdd'T'HHmmss")) : QDateTime();
        if (d.hasMatch() && !d.captured(2).isEmpty())
            at.setTimeSpec(Qt::UTC);
        out.append({summary.match(text).captured(1).trimmed(), at});
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Row)

class TestTabControls : public QObject, MenuDriver {
    Q_OBJECT

    QString m_request; // the agent's waiting request, by its event's name

    // A note on the Later list, added as a user adds one; a script the Focus timer may run.
    void seedHome()
    {
        QVERIFY(ProbedDesktop::writeSettings({{"peekOnApproval", false}}));
        QProcess brask;
        brask.start(TestPaths::binary(), {QStringLiteral("brask"), QStringLiteral("later"), QStringLiteral("add"), kNote});
        QVERIFY(brask.waitForFinished(20000) && brask.exitCode() == 0);
        QCOMPARE(laterNote().value(QStringLiteral("pinned")), QJsonValue(false));
        QDir().mkpath(Paths::shortcuts());
        QVERIFY(AtomicFile::write(Paths::shortcuts() + QLatin1Char('/') + kScript, "#!/bin/sh\ntrue\n"));
        QFile::setPermissions(Paths::shortcuts() + QLatin1Char('/') + kScript, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A Claude Code session waiting for approval of a command, with a rule it offers to keep, as
    // its hook drops the request (here, as the app keeps no request across a start).
    void askApproval()
    {
        m_request = SpoolFixture::write(SpoolFixture::claude({{"session_id", "tab-controls"},
                                                              {"hook_event_name", "PermissionRequest"},
                                                              {"tool_name", "Bash"},
                                                              {"tool_input", QJsonObject{{"command", "make check"}}},
                                                              {"permission_suggestions", QJsonArray{kSuggestion}},
                                                              {"cwd", home() + QStringLiteral("/project")}}),
                                        QDateTime::currentDateTimeUtc());
        QVERIFY(!m_request.isEmpty());
    }

    // The settings as another program leaves them: the row's start merged into the file, and
    // waited for until the running app has announced each setting it changed.
    void startWith(const QJsonObject& start)
    {
        if (start.isEmpty())
            return;
        QJsonObject settings = readJson(settingsFile());
        const QJsonObject seenBefore = m_app.ask("announced");
        QStringList changing;
        for (auto it = start.begin(); it != start.end(); ++it) {
            if (settings.value(it.key()) != it.value())
                changing << it.key();
            settings.insert(it.key(), it.value());
        }
        QVERIFY(AtomicFile::write(settingsFile(), QJsonDocument(settings).toJson()));
        QStringList waiting;
        QTRY_VERIFY2_WITH_TIMEOUT(([&] {
                                      const QJsonObject seen = m_app.ask("announced");
                                      waiting.clear();
                                      for (const QString& key : std::as_const(changing))
                                          if (seen.value(key).toInt() <= seenBefore.value(key).toInt())
                                              waiting << key;
                                      return waiting.isEmpty();
                                  }()),
                                  qPrintable(QStringLiteral("the app never took in ") + waiting.join(QStringLiteral(", "))), 5000);
    }

    // Whether the keyboard focus of the control's window is on it, or on a part of it.
    bool hasFocus(const Control& control)
    {
        const QString path = control.path.section(QLatin1Char('#'), 0, 0);
        const QJsonObject focus = m_app.ask("values").value(QStringLiteral("focus")).toObject();
        for (const QJsonValue& at : focus)
            if (const QString item = at.toObject().value(QStringLiteral("item")).toString(); item == path || item.startsWith(path + QLatin1Char('/')))
                return true;
        return false;
    }

    // The probe's reading of a named item: its text (a control's label, for one that has no text
    // of its own), and whether it shows at all.
    std::optional<QString> shown(const QString& name)
    {
        const QJsonObject answer = m_app.ask("text " + name.toUtf8());
        if (!answer.contains(QStringLiteral("rect")))
            return std::nullopt;
        QString text = answer.value(QStringLiteral("text")).toString();
        if (text.isEmpty())
            for (const Control& c : controls())
                if (c.path.startsWith(QLatin1String("notch/")) && ProbedControls::itemPath(c).endsWith(QLatin1Char('/') + name))
                    return c.text;
        return text;
    }

    bool reads(const QString& name, const QString& pattern)
    {
        const auto text = shown(name);
        return text && (pattern.isEmpty() || QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(*text).hasMatch());
    }

    // The control of the row, once it has come to rest where a press reaches it.
    std::optional<Control> find(const QString& step, const QString& text = {})
    {
        return waitFor([&](const Control& c) {
            return (ProbedControls::itemPath(c).contains(QLatin1Char('/') + step + QLatin1Char('/'))
                    || ProbedControls::itemPath(c).endsWith(QLatin1Char('/') + step))
                && (text.isEmpty() || c.text == text);
        });
    }

    // Opens the menu and clicks its first item that ends with `choice`.
    void choose(const Control& opener, const QString& choice)
    {
        press(opener);
        QList<Control> shown;
        const auto item = [&]() -> std::optional<Control> {
            shown = menu();
            for (const Control& c : std::as_const(shown))
                if (c.text.endsWith(choice) && c.at)
                    return c;
            return std::nullopt;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(item(), qPrintable(QStringLiteral("no \"%1\" among:\n").arg(choice) + describe(shown)), 10000);
        // The menu grows as it opens: the item is pressed once two readings find it in one place.
        std::optional<Control> resting;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     const std::optional<Control> now = item();
                                     const bool still = now && resting && now->rect == resting->rect;
                                     resting = now;
                                     return still;
                                 }()),
                                 5000);
        press(*resting);
    }

private slots:
    void initTestCase()
    {
        STEP(startDesktop());
        STEP(seedHome());
        startApp();
    }

    void init() { settle(); }

    void cleanup() { HALVANE_JUDGE_APP_LOG(m_app); }
    void cleanupTestCase() { stopAll(); }

    void eachControlKeepsItsValue_data()
    {
        QTest::addColumn<Row>("row");
        for (const auto& [name, row] : table())
            QTest::newRow(name) << row;
    }

    void eachControlKeepsItsValue()
    {
        QFETCH(Row, row);
        STEP(startWith(row.start));
        if (row.kept == Kept::Answer)
            STEP(askApproval());
        STEP(openTab(row.tab));
        if (!row.hover.isEmpty()) {
            // Moved onto from beside it, so the window sees the pointer arrive.
            const auto under = find(row.hover);
            QVERIFY2(under, qPrintable(row.hover));
            m_hand->move(under->at->x() + 3, under->at->y());
            QVERIFY(m_app.sawPointerAt({under->at->x() + 3, under->at->y()}));
            m_hand->move(under->at->x(), under->at->y());
            QVERIFY(m_app.sawPointerAt(*under->at));
        }
        const auto control = find(row.control, row.text);
        QStringList inTab; // the tab's own controls, not the header's and the tab bar's
        for (const Control& c : controls())
            if (c.path.contains(QLatin1String("/TabHost")))
                inTab << c.path.section(QLatin1String("/TabHost"), 1) + QStringLiteral(" \"") + c.text + QLatin1Char('"');
        QVERIFY2(control, qPrintable(QStringLiteral("no %1 among:\n").arg(row.control) + inTab.join(QLatin1Char('\n'))));
        const QJsonObject settingsBefore = readJson(settingsFile());
        const QJsonObject noteBefore = laterNote();
        const QStringList answersBefore = SpoolFixture::answerFiles();
        const qsizetype remindersBefore = reminders().size();
        const QDateTime typed = QDateTime::currentDateTime();

        switch (row.gesture) {
        case Gesture::Click:
            press(*control);
            break;
        case Gesture::Menu:
            STEP(choose(*control, row.choice));
            break;
        case Gesture::Slider:
            m_hand->click(control->rect.x() + int(control->rect.width() * row.along), control->rect.center().y());
            break;
        case Gesture::Type:
            press(*control);
            QTRY_VERIFY2_WITH_TIMEOUT(hasFocus(*control), "the field never took the keys", 5000);
            m_hand->type(row.choice);
            m_hand->key(QStringLiteral("Return"));
            break;
        }

        switch (row.kept) {
        case Kept::Settings:
            if (!row.key.isEmpty())
                QTRY_VERIFY2_WITH_TIMEOUT(!Defaults::changedKeys(settingsBefore, readJson(settingsFile())).isEmpty(), "no setting changed", 5000);
            break;
        case Kept::LaterFile: {
            QTRY_COMPARE_WITH_TIMEOUT(laterNote().value(QStringLiteral("pinned")), QJsonValue(true), 5000);
            QJsonObject note = laterNote();
            note.insert(QStringLiteral("pinned"), false);
            QCOMPARE(note, noteBefore);
            break;
        }
        case Kept::Answer: {
            // One answer, for this request alone, as the waiting hook reads it.
            const QString answer = m_request + QStringLiteral(".json");
            QTRY_VERIFY_WITH_TIMEOUT(SpoolFixture::answerFiles().contains(answer), 5000);
            QCOMPARE(SpoolFixture::answerFiles(), answersBefore + QStringList{answer});
            const QJsonObject output = readJson(Paths::answers() + QLatin1Char('/') + answer).value("hookSpecificOutput").toObject();
            QCOMPARE(output.value("hookEventName"), QJsonValue("PermissionRequest"));
            QCOMPARE(output.value("decision"), row.value);
            break;
        }
        case Kept::Reminder: {
            QTRY_COMPARE_WITH_TIMEOUT(reminders().size(), remindersBefore + 1, 5000);
            const auto [title, due] = reminders().constLast();
            QCOMPARE(title, row.choice.section(QStringLiteral(" in "), 0, 0));
            QVERIFY2(due.isValid(), "no due time");
            const qint64 ahead = typed.secsTo(due);
            QVERIFY2(std::abs(ahead - row.value.toInteger()) <= 90, qPrintable(QStringLiteral("due %1 s after it was typed").arg(ahead)));
            // The row shows that time, on a 12- or a 24-hour clock as the locale has it.
            const QTime time = due.toLocalTime().time();
            const QRegularExpression clock(QStringLiteral("(^|\\D)0?(%1|%2):%3(\\D|$)")
                                               .arg(time.hour())
                                               .arg((time.hour() + 11) % 12 + 1)
                                               .arg(time.minute(), 2, 10, QLatin1Char('0')));
            QTRY_VERIFY2_WITH_TIMEOUT(clock.match(shown(QStringLiteral("dueLabel")).value_or(QString())).hasMatch(),
                                      qPrintable(QStringLiteral("the row's due text reads \"%1\", not %2")
                                                     .arg(shown(QStringLiteral("dueLabel")).value_or("(hidden)"), time.toString("HH:mm"))),
                                      5000);
            break;
        }
        }
        // What must not come: a second write, to another setting, which would land within a
        // moment of the first (a view's change handler, a queued save): the span, and the app's
        // answer to a question asked after it, which it gives once what it had queued has run.
        QuietSpan::hold();
        QVERIFY(m_app.ask("ping").value(QStringLiteral("pong")).toBool());
        const QJsonObject after = readJson(settingsFile());
        QCOMPARE(Defaults::changedKeys(settingsBefore, after), row.key.isEmpty() ? QStringList() : QStringList{row.key});
        if (row.value.isDouble() && !row.key.isEmpty())
            QVERIFY2(std::abs(after.value(row.key).toDouble() - row.value.toDouble()) <= row.slack,
                     qPrintable(QStringLiteral("%1 is %2").arg(row.key).arg(after.value(row.key).toDouble())));
        else if (!row.key.isEmpty())
            QCOMPARE(after.value(row.key), row.value);

        if (!row.shows.isEmpty())
            QTRY_VERIFY2_WITH_TIMEOUT(reads(row.shows, row.reads),
                                      qPrintable(QStringLiteral("%1 reads \"%2\"").arg(row.shows, shown(row.shows).value_or("(hidden)"))), 5000);
        if (!row.thenPress.isEmpty()) {
            const auto then = find(row.thenPress);
            QVERIFY(then);
            press(*then);
            QTRY_VERIFY2_WITH_TIMEOUT(reads(row.shows, row.thenReads),
                                      qPrintable(QStringLiteral("%1 reads \"%2\"").arg(row.shows, shown(row.shows).value_or("(hidden)"))), 5000);
            // Pressed again, it stops what it started, so the next row meets the tab at rest.
            if (const auto again = find(row.thenPress))
                press(*again);
        }
        noFaults();
        if (row.relaunch) {
            m_app.stop();
            STEP(startApp());
            STEP(openTab(row.tab));
            QTRY_VERIFY2_WITH_TIMEOUT(reads(row.shows, row.reads), "not shown after the app started again", 10000);
            QCOMPARE(Defaults::changedKeys(after, readJson(settingsFile())), QStringList());
        }
    }
};

HALVANE_XVFB_TEST_MAIN(QCoreApplication, TestTabControls)
#include "tst_tabcontrols.moc"
