// The permission relay: what a request shows, its Always label, the decision written for the
// waiting hook, and the answer files each road leaves behind.
#include "Agents/AgentStore.h"
#include "Agents/AgentText.h"
#include "SpoolFixture.h"
#include "Support/AtomicFile.h"
#include "TestHome.h"

using namespace SpoolFixture;
using Diff = PendingPermission::Diff;
using Line = PendingPermission::DiffLine;

// QFETCH and addColumn carry each value through Qt's meta type system, so the detail type has to
// be declared here before it can be a test column.
Q_DECLARE_METATYPE(PendingPermission::Detail)

namespace {

// Text that doesn't parse yields an empty object rather than an error, so a typo in a literal
// shows up later as a failed comparison in the test that uses it.
QJsonObject object(const char* text) { return QJsonDocument::fromJson(json(text)).object(); }

// The first character of each part is the sign and the rest is the text, so "-a|+b| c" becomes a
// removed "a", an added "b" and a kept "c". A lone "-" is a removed empty line. Parts must not be
// empty, because at(0) needs a character, and a line's text cannot contain '|'.
QList<Line> lines(const QString& signsAndTexts) // "-a|+b| c"
{
    QList<Line> result;
    for (const QString& part : signsAndTexts.split('|'))
        result.append({part.at(0), part.mid(1)});
    return result;
}

// No newline follows the last number, so numbered(9) is exactly nine lines and the expected counts
// below can be worked out from the argument.
QString numbered(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(QString::number(i));
    return list.join('\n');
}

} // namespace

// Qt Test runs the private slots, feeding each one the rows of its _data twin, while the helpers
// above them stay outside the slots so that they are not run as tests. Most tests take one path:
// write an event to the spool, let the store process it, act on the session, then read the answers
// folder to see what the waiting hook would get.
class TestPermission : public QObject {
    Q_OBJECT

    int m_micros = 0;

    // Sends a permission request for session "s" and processes it at once, so the session can be
    // read on return. The three inserted keys replace any the payload already had. The returned
    // name doubles as the request id and as the stem of the answer file. The counter rises with
    // each write, which keeps events of the same second apart.
    QString request(AgentStore& store, const QJsonObject& payload, int age = 2)
    {
        QJsonObject p = payload;
        p.insert("session_id", "s");
        p.insert("hook_event_name", "PermissionRequest");
        p.insert("cwd", "/work/proj");
        const QString name = write(claude(p), now().addSecs(-age), 1, ++m_micros);
        store.processEvents(AgentStore::noLimit, now());
        return name;
    }

    // The event is dated one second ago, later than a request of the default age of two seconds,
    // so it counts as something that happened after the request in the same session.
    void event(AgentStore& store, const QString& name)
    {
        write(claude({{"session_id", "s"}, {"hook_event_name", name}}), now().addSecs(-1), 1, ++m_micros);
        store.processEvents(AgentStore::noLimit, now());
    }

    // A command together with one suggestion, so a request built from it can be allowed, denied or
    // always allowed. Tests replace single keys of it to vary the case.
    static QJsonObject bashRequest()
    {
        return object("{'tool_name':'Bash','tool_input':{'command':'npm test'},'permission_suggestions':"
                      "[{'type':'addRules','rules':[{'toolName':'Bash','ruleContent':'npm test'}],"
                      "'behavior':'allow','destination':'localSettings'}]}");
    }

    // Everything in a folder, hidden entries and links included, without following any.
    static QStringList entries(const QString& folder)
    {
        // Sorting by name lets two listings be compared directly, before and after a step.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    // An empty answer file has a meaning of its own: it releases the hook without a decision. The
    // "<missing>" text keeps that apart from no file at all, so comparing with QByteArray() proves
    // that the file exists.
    static QByteArray answerBytes(const QString& name)
    {
        QFile file(Paths::answers() + "/" + name + ".json");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    // Runs before every test row. The setting is switched on again each time because
    // noRequestAttached turns it off for one of its rows. The write counter is not reset and keeps
    // rising across rows.
    void init()
    {
        clearFolders();
        Paths::setAnswerFromNotch(true);
    }

    // The last value of a Diff is the number of lines left out. At most nine lines are shown, so
    // the rows sit on both sides of that limit.
    void buildsDetails_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<PendingPermission::Detail>("detail");

        const QString home = AgentText::homePath();
        QTest::newRow("Bash shows the command even with a file path")
            << "Bash" << json("{'command':'ls -la','file_path':'/x/y'}") << PendingPermission::Detail(PendingPermission::Command{"ls -la"});
        // Lines equal at the start and end of both texts stay as context, and only the middle one
        // changes. The path is shortened because it lies below the working folder that
        // buildsDetails passes in.
        QTest::newRow("Edit of a middle line")
            << "Edit" << json("{'file_path':'/work/proj/src/a.cpp','old_string':'one\\ntwo\\nthree','new_string':'one\\n2\\nthree'}")
            << PendingPermission::Detail(Diff{"src/a.cpp", lines(" one|-two|+2| three"), 0});
        // With nothing in common, all removals come before the additions, and a path outside the
        // working folder stays whole.
        QTest::newRow("Edit sharing no line")
            << "Edit" << json("{'file_path':'/elsewhere/a','old_string':'a\\nb','new_string':'c'}")
            << PendingPermission::Detail(Diff{"/elsewhere/a", lines("-a|-b|+c"), 0});
        // An empty old text still counts as one empty line: one removal and nine additions make
        // ten, so nine are shown and one is counted as left out.
        QTest::newRow("Edit with ten change lines")
            << "Edit" << QJsonDocument(QJsonObject{{"file_path", "/a"}, {"old_string", ""}, {"new_string", numbered(9)}}).toJson()
            << PendingPermission::Detail(Diff{"/a", lines("-|+1|+2|+3|+4|+5|+6|+7|+8"), 1});
        // Twelve additions give nine shown and three left out. The home folder is written as "~".
        QTest::newRow("Write of twelve lines")
            << "Write" << QJsonDocument(QJsonObject{{"file_path", home + "/notes/todo.md"}, {"content", numbered(12)}}).toJson()
            << PendingPermission::Detail(Diff{"~/notes/todo.md (new file)", lines("+1|+2|+3|+4|+5|+6|+7|+8|+9"), 3});
        // Each edit is compared on its own and the results are joined in order, so the removals
        // and additions alternate instead of being grouped.
        QTest::newRow("MultiEdit of two one-line edits")
            << "MultiEdit" << json("{'file_path':'/work/proj/m.txt','edits':[{'old_string':'a','new_string':'b'},{'old_string':'c','new_string':'d'}]}")
            << PendingPermission::Detail(Diff{"m.txt", lines("-a|+b|-c|+d"), 0});
        QTest::newRow("WebFetch shows its url")
            << "WebFetch" << json("{'url':'https://example.com/x','prompt':'read'}") << PendingPermission::Detail(PendingPermission::Text{"https://example.com/x"});
        QTest::newRow("Grep shows its pattern")
            << "Grep" << json("{'pattern':'TODO','path':'/work'}") << PendingPermission::Detail(PendingPermission::Text{"TODO"});
        QTest::newRow("Read inside the home folder")
            << "Read" << QJsonDocument(QJsonObject{{"file_path", home + "/a.txt"}}).toJson() << PendingPermission::Detail(PendingPermission::Text{"~/a.txt"});
        // Matching the home folder as a bare prefix would be wrong here: with a home of /home/al,
        // this path is /home/alice/a.txt, which must not become "~ice/a.txt".
        QTest::newRow("a sibling of the home folder keeps its path")
            << "Read" << QJsonDocument(QJsonObject{{"file_path", home + "ice/a.txt"}}).toJson()
            << PendingPermission::Detail(PendingPermission::Text{home + "ice/a.txt"});
        QTest::newRow("unknown input as sorted JSON")
            << "Task" << json("{'b':'x/y','a':1}") << PendingPermission::Detail(PendingPermission::Text{"{\"a\":1,\"b\":\"x/y\"}"});
        // The opening {"a":" takes six characters, so 294 of the 400 letters remain. The cut is by
        // length alone and drops the closing quote and brace, so the shown text is no longer valid
        // JSON.
        QTest::newRow("long unknown input cut at 300")
            << "Task" << QJsonDocument(QJsonObject{{"a", QString(400, 'z')}}).toJson()
            << PendingPermission::Detail(PendingPermission::Text{("{\"a\":\"" + QString(400, 'z')).left(300)});
    }

    void buildsDetails()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, input);
        QFETCH(PendingPermission::Detail, detail);
        // The fixed folder "/work/proj" is what turns /work/proj/src/a.cpp into src/a.cpp in the
        // rows. QVERIFY doesn't print the two values, so a failure is identified by its row name.
        QVERIFY(PendingPermission::detailFor(tool, QJsonDocument::fromJson(input).object(), "/work/proj") == detail);
    }

    // A label names the first rule or folder and counts the others, so three rules give "+2". For
    // rules, the destination adds the ending, and a missing destination adds none. Suggestions
    // that can't be described truthfully as an "always allow" or a mode get no label.
    void labelsAlways_data()
    {
        QTest::addColumn<QByteArray>("suggestion");
        QTest::addColumn<QString>("label"); // empty: none
        QTest::newRow("rule with content in this project")
            << json("{'type':'addRules','rules':[{'toolName':'Bash','ruleContent':'npm test'}],'behavior':'allow','destination':'localSettings'}")
            << "Always allow Bash(npm test) in this project";
        QTest::newRow("three rules for this session")
            << json("{'type':'addRules','rules':[{'toolName':'Bash','ruleContent':'npm test'},{'toolName':'Read'},{'toolName':'Edit'}],'destination':'session'}")
            << "Always allow Bash(npm test) +2 for this session";
        QTest::newRow("one rule, no content, no destination")
            << json("{'type':'addRules','rules':[{'toolName':'WebFetch'}]}") << "Always allow WebFetch";
        QTest::newRow("user settings") << json("{'type':'addRules','rules':[{'toolName':'Read'}],'destination':'userSettings'}")
                                       << "Always allow Read everywhere";
        // Unlike a rule, a folder gets no ending for its destination: "session" leaves no trace in
        // the label.
        QTest::newRow("folder for this session")
            << json("{'type':'addDirectories','directories':['/tmp/x'],'destination':'session'}") << "Always allow in /tmp/x";
        QTest::newRow("two folders") << json("{'type':'addDirectories','directories':['/a','/b']}") << "Always allow in /a +1";
        // The only entry is a number, not a string, so no folder is left to name.
        QTest::newRow("no folder") << json("{'type':'addDirectories','directories':[3]}") << "";
        // The mode's name is split at its capital and only the first word keeps one: acceptEdits
        // becomes "Accept edits".
        QTest::newRow("mode") << json("{'type':'setMode','mode':'acceptEdits','destination':'session'}") << "Accept edits";
        QTest::newRow("mode of one word") << json("{'type':'setMode','mode':'plan'}") << "Plan";
        QTest::newRow("mode missing") << json("{'type':'setMode'}") << "";
        QTest::newRow("other type") << json("{'type':'replaceRules','rules':[{'toolName':'Bash'}]}") << "";
        // A rule that denies must not be offered as "Always allow". A missing behavior is
        // accepted, as the session and WebFetch rows show.
        QTest::newRow("deny behavior") << json("{'type':'addRules','rules':[{'toolName':'Bash'}],'behavior':'deny'}") << "";
        QTest::newRow("no rules") << json("{'type':'addRules','rules':[]}") << "";
        QTest::newRow("rule without tool name") << json("{'type':'addRules','rules':[{'ruleContent':'x'}]}") << "";
    }

    void labelsAlways()
    {
        QFETCH(QByteArray, suggestion);
        QFETCH(QString, label);
        const auto result = PendingPermission::label(QJsonDocument::fromJson(suggestion).object());
        // No label becomes a null string, which QString treats as equal to the empty string in the
        // rows.
        QCOMPARE(result.value_or(QString()), label);
    }

    // The expected bytes are compared exactly, so key order and escaping count. Keys come in
    // alphabetical order, which puts "decision" before "hookEventName". The answer travels as an
    // int and is cast back in the test.
    void writesDecisions_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("alwaysJSON"); // empty: none
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("allow") << int(AgentStore::Answer::allow) << ""
                               << json("{'hookSpecificOutput':{'decision':{'behavior':'allow'},'hookEventName':'PermissionRequest'}}");
        QTest::newRow("deny") << int(AgentStore::Answer::deny) << ""
                              << json("{'hookSpecificOutput':{'decision':{'behavior':'deny','message':"
                                      "'The user denied this from the notch (Halvane).'},'hookEventName':'PermissionRequest'}}");
        // The stored suggestion is parsed and written again as the single entry of
        // updatedPermissions, so its keys change order ("rules" before "type") and its slashes
        // come out as "\/".
        QTest::newRow("always with a rule")
            << int(AgentStore::Answer::always) << "{\"type\":\"addRules\",\"rules\":[{\"toolName\":\"Read\",\"ruleContent\":\"/src/**\"}]}"
            << json("{'hookSpecificOutput':{'decision':{'behavior':'allow','updatedPermissions':[{'rules':[{'ruleContent':"
                    "'\\/src\\/**','toolName':'Read'}],'type':'addRules'}]},'hookEventName':'PermissionRequest'}}");
        // A suggestion that can't be parsed must not cost the user the answer: the decision is
        // still an allow, only without updatedPermissions.
        QTest::newRow("always with unreadable rule falls back to allow")
            << int(AgentStore::Answer::always) << "{not json"
            << json("{'hookSpecificOutput':{'decision':{'behavior':'allow'},'hookEventName':'PermissionRequest'}}");
    }

    void writesDecisions()
    {
        QFETCH(int, answer);
        QFETCH(QString, alwaysJSON);
        QFETCH(QByteArray, bytes);
        PendingPermission request;
        // An empty column leaves the optional unset, which is the state of a request that offers
        // no standing rule.
        if (!alwaysJSON.isEmpty())
            request.alwaysJSON = alwaysJSON;
        QCOMPARE(AgentStore::decisionJSON(AgentStore::Answer(answer), request), bytes);
    }

    void answerLeavesExactlyItsFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("allow") << int(AgentStore::Answer::allow) << "Allowed from the notch";
        QTest::newRow("always") << int(AgentStore::Answer::always) << "Always allowed from the notch";
        QTest::newRow("deny") << int(AgentStore::Answer::deny) << "Denied from the notch";
    }

    // Follows one request from alert to answer. The session changes at once when answered, with no
    // further event processed, and the user is not alerted a second time.
    void answerLeavesExactlyItsFile()
    {
        QFETCH(int, answer);
        QFETCH(QString, message);
        AgentStore store;
        int alerts = 0;
        QObject::connect(&store, &AgentStore::sessionNeedsUser, [&](const AgentSession&) { ++alerts; });
        const QString name = request(store, bashRequest());
        QCOMPARE(alerts, 1);

        // A copy taken before the answer. It still holds the request after the store has dropped
        // it, which is why the expected decision can be built from it further down.
        const AgentSession asked = store.sessions().first();
        QCOMPARE(asked.state, AgentState::needsApproval);
        QVERIFY(asked.pending);
        QCOMPARE(asked.pending->requestId, name);
        QCOMPARE(asked.pending->alwaysLabel, std::optional<QString>("Always allow Bash(npm test) in this project"));
        QCOMPARE(asked.pending->input.value("command").toString(), QString("npm test"));
        QVERIFY(asked.pending->detail == PendingPermission::Detail(PendingPermission::Command{"npm test"}));

        // Five seconds ahead of the time used for processing, so stateSince can only match if it
        // comes from the answer. The updated time has to stay as it was, since answering is not an
        // event from the agent.
        const QDateTime answeredAt = now().addSecs(5);
        store.answer(asked, AgentStore::Answer(answer), answeredAt);
        QCOMPARE(answerFiles(), QStringList{name + ".json"});
        QCOMPARE(answerBytes(name), AgentStore::decisionJSON(AgentStore::Answer(answer), *asked.pending));
        const AgentSession after = store.sessions().first();
        QCOMPARE(after.state, AgentState::working);
        QCOMPARE(after.message, message);
        QVERIFY(!after.pending);
        QCOMPARE(after.stateSince, answeredAt);
        QCOMPARE(after.updated, asked.updated);
        QCOMPARE(alerts, 1);
    }

    // The suggestions Claude Code sends first, labelled or not: each answer writes its decision.
    void answersWhateverTheSuggestion_data()
    {
        QTest::addColumn<QByteArray>("suggestions");
        QTest::addColumn<QString>("label"); // empty: none, and the card offers no Always
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("bytes");
        // Two suggestions, of which only the first counts: the label names the folder, and the
        // always decision carries the folder entry without the mode change.
        const QByteArray folderFirst = json("[{'type':'addDirectories','directories':['/tmp/x'],'destination':'session'},"
                                            "{'type':'setMode','mode':'acceptEdits','destination':'session'}]");
        // A type that has no label, used to show that allow and deny work all the same.
        const QByteArray unknown = json("[{'type':'replaceRules','rules':[{'toolName':'Bash'}]}]");
        QTest::newRow("folder first, always")
            << folderFirst << "Always allow in /tmp/x" << int(AgentStore::Answer::always)
            << json("{'hookSpecificOutput':{'decision':{'behavior':'allow','updatedPermissions':[{'destination':'session',"
                    "'directories':['\\/tmp\\/x'],'type':'addDirectories'}]},'hookEventName':'PermissionRequest'}}");
        QTest::newRow("unlabelled, allow")
            << unknown << "" << int(AgentStore::Answer::allow)
            << json("{'hookSpecificOutput':{'decision':{'behavior':'allow'},'hookEventName':'PermissionRequest'}}");
        QTest::newRow("unlabelled, deny")
            << unknown << "" << int(AgentStore::Answer::deny)
            << json("{'hookSpecificOutput':{'decision':{'behavior':'deny','message':"
                    "'The user denied this from the notch (Halvane).'},'hookEventName':'PermissionRequest'}}");
    }

    void answersWhateverTheSuggestion()
    {
        QFETCH(QByteArray, suggestions);
        QFETCH(QString, label);
        QFETCH(int, answer);
        QFETCH(QByteArray, bytes);
        AgentStore store;
        QJsonObject payload = object("{'tool_name':'Bash','tool_input':{'command':'ls /tmp/x'}}");
        payload.insert("permission_suggestions", QJsonDocument::fromJson(suggestions).array());
        const QString name = request(store, payload);
        // Read before answering, because the request, and with it the label, is gone from the
        // session afterwards.
        const AgentSession asked = store.sessions().first();
        QVERIFY(asked.pending);
        QCOMPARE(asked.pending->alwaysLabel.value_or(QString()), label);
        store.answerById(asked.id, answer); // the card's own entry point
        QCOMPARE(answerBytes(name), bytes);
        QVERIFY(!store.sessions().first().pending);
    }

    // An event that follows the request means the session has moved on, so the waiting hook is let
    // go with an empty file and the session returns to working.
    void laterEventReleasesWithEmptyAnswer()
    {
        AgentStore store;
        const QString name = request(store, bashRequest());
        event(store, "PostToolUse");
        QCOMPARE(answerFiles(), QStringList{name + ".json"});
        QCOMPARE(answerBytes(name), QByteArray());
        QVERIFY(!store.sessions().first().pending);
        QCOMPARE(store.sessions().first().state, AgentState::working);

        // The released request can no longer be answered: nothing is written.
        QFile::remove(Paths::answers() + "/" + name + ".json");
        // This session no longer carries a request. With the release file removed first, anything
        // that answer() wrote would show up, and the unchanged message proves that the session was
        // left alone as well.
        AgentSession stale = store.sessions().first();
        store.answer(stale, AgentStore::Answer::allow);
        QVERIFY(answerFiles().isEmpty());
        QCOMPARE(store.sessions().first().message, QString("Working…"));
    }

    // The first request is dated three seconds ago and the second two, so the second replaces it.
    // Only the first gets a file; the second has none because its hook is still waiting for the
    // user.
    void secondRequestReleasesTheFirst()
    {
        AgentStore store;
        const QString first = request(store, bashRequest(), 3);
        const QString second = request(store, bashRequest(), 2);
        QCOMPARE(answerFiles(), QStringList{first + ".json"});
        QCOMPARE(answerBytes(first), QByteArray());
        QCOMPARE(store.sessions().first().pending->requestId, second);
    }

    // Once the session is removed, nothing is left that knows the request id, so the empty file
    // has to be written before that. A forgotten release would read as "<missing>".
    void sessionEndReleasesBeforeRemoving()
    {
        AgentStore store;
        const QString name = request(store, bashRequest());
        event(store, "SessionEnd");
        QVERIFY(store.sessions().isEmpty());
        QCOMPARE(answerBytes(name), QByteArray());
    }

    // The alert and the attached request are separate: a request that is 40 seconds old can still
    // be answered but no longer alerts, while the two tools that get no request attached still do.
    void noRequestAttached_data()
    {
        QTest::addColumn<bool>("marker");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<int>("age");
        QTest::addColumn<int>("alerts");
        QTest::newRow("no marker") << false << "Bash" << 2 << 1;
        QTest::newRow("ExitPlanMode") << true << "ExitPlanMode" << 2 << 1;
        QTest::newRow("AskUserQuestion") << true << "AskUserQuestion" << 2 << 1;
        QTest::newRow("600 seconds old") << true << "Bash" << 600 << 0;
        QTest::newRow("40 seconds old still attached, no alert") << true << "Bash" << 40 << 0;
    }

    void noRequestAttached()
    {
        QFETCH(bool, marker);
        QFETCH(QString, tool);
        QFETCH(int, age);
        QFETCH(int, alerts);
        Paths::setAnswerFromNotch(marker);
        AgentStore store;
        int called = 0;
        QObject::connect(&store, &AgentStore::sessionNeedsUser, [&](const AgentSession&) { ++called; });
        QJsonObject payload = bashRequest();
        payload.insert("tool_name", tool);
        request(store, payload, age);
        const AgentSession s = store.sessions().first();
        QCOMPARE(s.state, AgentState::needsApproval);
        // Of these rows only the 40-second one meets all three conditions. The state is
        // needsApproval in every row, as the user still has to answer somewhere.
        QCOMPARE(bool(s.pending), marker && tool == "Bash" && age < 590);
        QCOMPARE(called, alerts);
    }

    // Codex's request: its decision reaches the hook in the form Codex reads, with no standing
    // rule even when one is offered (Codex refuses a decision that carries one).
    void codexReadsItsDecision_data()
    {
        QTest::addColumn<int>("answer"); // -1: answer in the terminal
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("allow") << int(AgentStore::Answer::allow)
                               << QByteArray(R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})");
        // The payload does offer a rule, yet the bytes are the same as for a plain allow.
        QTest::newRow("always offered anyway") << int(AgentStore::Answer::always)
                                               << QByteArray(R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})");
        QTest::newRow("deny with the notch's reason")
            << int(AgentStore::Answer::deny)
            << QByteArray(R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"The user denied this from the notch (Halvane)."},"hookEventName":"PermissionRequest"}})");
        QTest::newRow("answer in the terminal") << -1 << QByteArray();
    }

    void codexReadsItsDecision()
    {
        QFETCH(int, answer);
        AgentStore store;
        QJsonObject payload = bashRequest();
        payload.insert("session_id", "t");
        payload.insert("hook_event_name", "PermissionRequest");
        payload.insert("tool_input", object("{'command':'touch /etc/x','description':'Create a file outside the sandbox?'}"));
        // Written with its agent spelled out, since request() always sends Claude's form. The
        // agent becomes part of the session's id, which is why it is looked up as "codex:t".
        const QString name = write({{"agent", "codex"}, {"payload", payload}}, now().addSecs(-2), 1, ++m_micros);
        store.processEvents(AgentStore::noLimit, now());

        const auto asked = store.session("codex:t");
        QVERIFY(asked && asked->pending);
        QCOMPARE(asked->pending->requestId, name);
        QCOMPARE(asked->pending->description, std::optional<QString>("Create a file outside the sandbox?"));
        QCOMPARE(asked->pendingRequest().description, QString("Create a file outside the sandbox?"));
        // Dropped when the request is read, so a later always has no rule to write.
        QCOMPARE(asked->pending->alwaysJSON, std::nullopt);
        // -1 is not a value of Answer and must not be cast to one. It stands for handing back,
        // which leaves the empty file that the last row expects.
        if (answer < 0)
            store.handBack(*asked);
        else
            store.answer(*asked, AgentStore::Answer(answer));
        QTEST(answerBytes(name), "written");
        QVERIFY(!store.session("codex:t")->pending);
    }

    // When the hook has stopped waiting, the agent asks in its own prompt: the card goes, and
    // nothing is written for a hook that is no longer there.
    void requestGoesWhenTheHookStopsWaiting_data()
    {
        // Each pair of rows sits one second either side of the limit: 590 seconds for Codex, ten
        // short of its timeout, and 600 for Claude Code.
        QTest::addColumn<QString>("agent");
        QTest::addColumn<int>("age"); // at the prune
        QTest::addColumn<bool>("pending");
        QTest::newRow("Codex, still waiting") << "codex" << 589 << true;
        QTest::newRow("Codex, under its 600 s timeout") << "codex" << 590 << false;
        QTest::newRow("Claude Code, still waiting") << "claude" << 599 << true;
        QTest::newRow("Claude Code, after ten minutes") << "claude" << 600 << false;
    }

    void requestGoesWhenTheHookStopsWaiting()
    {
        QFETCH(QString, agent);
        QFETCH(int, age);
        AgentStore store;
        QJsonObject payload = bashRequest();
        payload.insert("session_id", "s");
        payload.insert("hook_event_name", "PermissionRequest");
        write({{"agent", agent}, {"payload", payload}}, now().addSecs(-2), 1, ++m_micros);
        store.processEvents(AgentStore::noLimit, now());
        QVERIFY(store.sessions().first().pending);

        // The request was already two seconds old at now(), so pruning at age - 2 seconds later
        // makes it exactly as old as the row says: for 590, that is now() plus 588.
        store.prune(now().addSecs(age - 2));
        store.publish();
        const AgentSession s = store.sessions().first();
        QTEST(bool(s.pending), "pending");
        // Dropping the request doesn't settle it. The agent still waits for approval in its own
        // prompt, so the state has to stay.
        QCOMPARE(s.state, AgentState::needsApproval);
        QVERIFY(answerFiles().isEmpty());
    }

    // Handing back releases the hook with an empty file and jumps to the session once. In contrast
    // to an answer, it leaves the state and message alone, because the approval is still open in
    // the terminal.
    void handBackLeavesItToTheTerminal()
    {
        AgentStore store;
        QList<AgentSession> jumped;
        store.setJump([&](const AgentSession& s) { jumped.append(s); });
        const QString name = request(store, bashRequest());
        const AgentSession asked = store.sessions().first();
        store.handBack(asked);
        QCOMPARE(answerBytes(name), QByteArray());
        const AgentSession after = store.sessions().first();
        QCOMPARE(after.state, AgentState::needsApproval);
        QCOMPARE(after.message, asked.message);
        QVERIFY(!after.pending);
        QCOMPARE(jumped.size(), 1);
        QCOMPARE(jumped.first().id, asked.id);
    }

    // Request ids come from spool file names; one that could step out of the answers folder
    // is never written.
    void unsafeRequestIdWritesNothing()
    {
        AgentStore store;
        QJsonObject payload = bashRequest();
        payload.insert("session_id", "s");
        payload.insert("hook_event_name", "PermissionRequest");
        // Written raw to give the spool file a name with ".." in it. The event still creates a
        // session, which the answer below needs, but neither the answers folder nor the data
        // folder may gain a file from it.
        writeRaw("1709294399000000..-1.json", QJsonDocument(claude(payload)).toJson());
        store.processEvents(AgentStore::noLimit, now());
        store.answer(store.sessions().first(), AgentStore::Answer::allow);
        QVERIFY(answerFiles().isEmpty());
        QVERIFY(!QDir(Paths::root()).entryList().contains("1709294399000000..-1.json"));
    }

    // Clearing at start removes our answer files and nothing else, and follows no link out of
    // the data folder: not one standing in for the folder, not one inside it.
    void clearAnswersRemovesOnlyOurFiles()
    {
        // Plays a folder that belongs to someone else. Its files have the same endings as ours, so
        // a clearing that followed a link would delete them and change the listing.
        const QString outside = TestHome::path() + "/elsewhere";
        QDir().mkpath(outside + "/inner");
        for (const char* name : {"theirs.json", ".theirs.tmp", "inner/deep.json"})
            QVERIFY(AtomicFile::write(outside + "/" + name, "keep"));
        const QStringList outsideFiles = entries(outside);

        const QString answers = Paths::answers();
        // The real folder has to go first, since a link can't be made where something already
        // exists.
        QDir(answers).removeRecursively();
        QVERIFY(QFile::link(outside, answers));
        AgentStore::clearAnswers();
        QVERIFY(QFileInfo(answers).isSymLink());
        QCOMPARE(entries(outside), outsideFiles);
        // Removes the link and not its target, which frees the name for a real folder.
        QVERIFY(QFile::remove(answers));

        // Creates the answers folder again along with a folder whose name ends like an answer
        // file. It must survive, because only files are cleared.
        QDir().mkpath(answers + "/folder.json");
        // The first two are named like our finished and temporary files and must go; the third has
        // another ending and must stay.
        for (const char* name : {"1709294399000000-1.json", ".1709294399000000-2.tmp", "notes.txt"})
            QVERIFY(AtomicFile::write(answers + "/" + name, "x"));
        // Links with a matching name are removed themselves, one to a file and one to a folder,
        // while what they point to stays. The final listing of the outside folder checks that.
        QVERIFY(QFile::link(outside + "/theirs.json", answers + "/linked.json"));
        QVERIFY(QFile::link(outside, answers + "/linked-folder.json"));
        AgentStore::clearAnswers();
        QCOMPARE(entries(answers), QStringList({"folder.json", "notes.txt"}));
        QCOMPARE(entries(outside), outsideFiles);
    }
};

HALVANE_TEST_MAIN(TestPermission)
#include "tst_permission.moc"
