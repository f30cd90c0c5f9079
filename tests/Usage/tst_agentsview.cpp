// The Agents tab rendered off-screen with sessions from spool events: groups and summary in
// every state, the fold of old idle sessions, the approval card for a command, an Edit diff and
// a Write with "Show all", the caption saying what Always does, and an answer from the card
// reaching the waiting hook's answer file.
#include "TestHome.h"
#include "ViewHarness.h"

#include "Agents/AgentSetup.h"
#include "SetUpAgents.h"
#include "Agents/AgentStore.h"
#include "Agents/Hooks/HookInstaller.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "Agents/SpoolFixture.h"
#include "Support/Paths.h"
#include "Support/VisibleText.h"

using namespace SpoolFixture;
using namespace ViewHarness;

class TestAgentsView : public QObject {
    Q_OBJECT

    std::unique_ptr<AgentStore> m_store;
    SetUpAgents m_setUp;
    void request(const QString& session, const QString& tool, const QJsonObject& input, bool always = false)
    {
        const QJsonObject rule{{"type", "addRules"}, {"behavior", "allow"}, {"destination", "session"}, {"rules", QJsonArray{QJsonObject{{"toolName", tool}, {"ruleContent", "npm test"}}}}};
        requestSuggesting(session, tool, input, always ? rule : QJsonObject());
    }

    // A request whose agent offers `suggestion` as its standing answer (none when empty).
    void requestSuggesting(const QString& session, const QString& tool, const QJsonObject& input, const QJsonObject& suggestion)
    {
        QJsonObject extra{{"tool_name", tool}, {"tool_input", input}};
        if (!suggestion.isEmpty())
            extra.insert("permission_suggestions", QJsonArray{suggestion});
        send(*m_store, session, "PermissionRequest", 1, extra);
    }

    void endAll()
    {
        for (const AgentSession& s : QList<AgentSession>(m_store->sessions())) {
            if (s.kind != AgentKind::codex) {
                send(*m_store, s.sessionId, "SessionEnd", 0);
                continue;
            }
            deliver(*m_store, {{"agent", "codex"}, {"payload", QJsonObject{{"session_id", s.sessionId}, {"hook_event_name", "SessionEnd"}, {"cwd", s.cwd}}}}, 0);
        }
    }

    static void everyItem(QQuickItem* item, QList<QQuickItem*>& into)
    {
        into << item;
        for (QQuickItem* child : item->childItems())
            everyItem(child, into);
    }

    static QString lines(int count, const QString& prefix)
    {
        QStringList list;
        for (int i = 1; i <= count; ++i)
            list << prefix + QString::number(i);
        return list.join('\n');
    }

    // A request from Codex as its hook reports it: a command and Codex's own reason for asking.
    void codexRequest(const QString& session, const QString& command)
    {
        const QJsonObject payload{{"session_id", session},
                                  {"hook_event_name", "PermissionRequest"},
                                  {"cwd", "/home/me/src/" + session},
                                  {"tool_name", "Bash"},
                                  {"tool_input", QJsonObject{{"command", command}, {"description", "Do you want to let me run " + command + " in the workspace, which changes files you have open?"}}}};
        deliver(*m_store, {{"agent", "codex"}, {"payload", payload}}, 1);
    }

    // The session's row around a part of its card.
    static QQuickItem* rowOf(QQuickItem* part)
    {
        while (part && !part->property("asks").isValid())
            part = part->parentItem();
        return part;
    }

    // What goes wrong with the approval cards in `list` as it stands: a card whose answer buttons
    // show while its session's line or its command isn't wholly in the list's visible area, or
    // any part of a row drawn outside it. Empty when nothing does.
    static QString unreadAnswers(QQuickItem* list)
    {
        const QRectF sight = list->mapRectToScene(list->boundingRect()).adjusted(-0.5, -0.5, 0.5, 0.5);
        const auto within = [&](QQuickItem* i) { return sight.contains(i->mapRectToScene(i->boundingRect())); };
        QStringList faults;
        for (QQuickItem* answers : items(list, "answerRow")) {
            double opacity = 1;
            for (QQuickItem* at = answers; at; at = at->parentItem())
                opacity *= at->opacity();
            QQuickItem* row = rowOf(answers);
            QQuickItem* title = row ? item(row, "title") : nullptr;
            QQuickItem* command = row ? item(row, "command") : nullptr;
            if (!title || !command)
                return QStringLiteral("a card without its title or command");
            const QString name = title->property("text").toString();
            const bool shown = answers->isEnabled() && opacity > 0.01 && sight.intersects(answers->mapRectToScene(answers->boundingRect()));
            if (shown && !(within(title) && within(command)))
                faults << name + QStringLiteral(": buttons show, title %1, command %2").arg(within(title) ? "in view" : "cut", within(command) ? "in view" : "cut");
        }
        return faults.join(QStringLiteral("; "));
    }

private slots:
    void initTestCase()
    {
        Paths::prepare();
        Paths::setAnswerFromNotch(true);
        m_store = std::make_unique<AgentStore>();
        registerStore(m_store.get());
        // Every hook in place: nothing is offered. The name is known from the start, since the
        // module takes no new names once imported.
        registerStore<AgentSetup>(&m_setUp);
    }

    void init()
    {
        QmlWarnings::failTest();
        endAll();
        clearFolders();
    }

    void empty()
    {
        auto window = show("Agents/AgentsView", QSize(640, 220));
        QVERIFY(window);
        QQuickItem* empty = item(window->rootObject(), "empty");
        QVERIFY(empty);
        QCOMPARE(empty->property("title").toString(), QStringLiteral("No agent sessions right now"));
        QVERIFY(empty->property("detail").toString().startsWith("Start Claude Code or Codex."));
        QVERIFY(drawn(window->grabWindow()) > 0.01);
    }

    void everyState()
    {
        request("ask", "Bash", {{"command", "npm test"}});
        send(*m_store, "wait", "UserPromptSubmit", 300);
        send(*m_store, "wait", "Notification", 200, {{"message", "Claude is waiting for your input"}});
        send(*m_store, "done", "Stop", 100);
        send(*m_store, "busy", "UserPromptSubmit", 20);
        send(*m_store, "fresh", "SessionStart", 3600);
        send(*m_store, "old1", "SessionStart", 4 * 3600);
        send(*m_store, "old2", "SessionStart", 5 * 3600);
        QCOMPARE(m_store->sessions().size(), 7);

        auto window = show("Agents/AgentsView", QSize(640, 900));
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QCOMPARE(texts(root, "chipText"), (QStringList{"2 need you", "1 working", "1 your turn"}));
        QCOMPARE(texts(root, "activeCount"), QStringList{"5 active"});
        QCOMPARE(texts(root, "status"),
                 (QStringList{"Needs approval", "Waiting for you", "Working", "Your turn", "Idle"}));
        QCOMPARE(texts(root, "title"), (QStringList{"ask", "wait", "busy", "done", "fresh"}));
        QStringList pills;
        for (QQuickItem* pill : items(root, "needsPill"))
            pills << pill->property("title").toString();
        QCOMPARE(pills, QStringList{"Reply"}); // the request shows its card instead of "Review"
        QCOMPARE(items(root, "allow").size(), 1);
        QCOMPARE(texts(root, "olderText"), QStringList{"Show 2 older idle sessions"});

        QMetaObject::invokeMethod(root, [root] { root->setProperty("showOlder", true); });
        QTRY_COMPARE(texts(root, "olderText"), QStringList{"Hide older sessions"});
        QCOMPARE(texts(root, "title").size(), 7);
        QCOMPARE(texts(root, "activeCount"), QStringList{"5 active"});
        OffscreenRenderer::Options options;
        options.singletons = stores();
        options.background = Qt::black;
        const Result<QImage> image
            = OffscreenRenderer::render(OffscreenRenderer::view("Agents/AgentsView"), QSize(640, 900), options);
        QVERIFY2(image, qPrintable(image ? QString() : image.error().message));
        QCOMPARE(image->size(), QSize(640, 900));
        QVERIFY(drawn(*image) > 0.05);
    }

    void onlyOldIdle()
    {
        send(*m_store, "old1", "SessionStart", 4 * 3600);
        auto window = show("Agents/AgentsView", QSize(640, 300));
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QCOMPARE(texts(root, "activeCount"), QStringList{"0 active"});
        QVERIFY(texts(root, "chipText").isEmpty());
        QVERIFY(texts(root, "title").isEmpty());
        QCOMPARE(texts(root, "olderText"), QStringList{"Show 1 older idle session"});
    }

    void bashCommand()
    {
        request("ask", "Bash", {{"command", lines(7, "echo step ")}}, true);
        auto window = show("Agents/AgentsView", QSize(640, 400));
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QQuickItem* command = item(root, "command");
        QVERIFY(command);
        QCOMPARE(command->property("text").toString(), "$ " + lines(7, "echo step "));
        QCOMPARE(texts(root, "moreLines"), QStringList{"\u2026 3 more lines"});
        const double cutHeight = command->parentItem()->height();
        QCOMPARE(texts(root, "alwaysCaption"), QStringList{"Always = Bash(npm test) for this session"});
        QVERIFY(item(root, "always"));

        click(window.get(), item(root, "showAll"));
        QTRY_VERIFY(texts(root, "moreLines").isEmpty());
        QVERIFY(command->parentItem()->height() > cutHeight * 1.5);
    }

    // The caption beside the buttons says what Always does, whatever the agent offers.
    void alwaysCaption_data()
    {
        QTest::addColumn<QJsonObject>("suggestion");
        QTest::addColumn<QString>("caption");
        QTest::newRow("a rule") << QJsonObject{{"type", "addRules"}, {"behavior", "allow"}, {"destination", "localSettings"}, {"rules", QJsonArray{QJsonObject{{"toolName", "Bash"}, {"ruleContent", "make"}}}}}
                                << "Always = Bash(make) in this project";
        QTest::newRow("a folder") << QJsonObject{{"type", "addDirectories"}, {"directories", QJsonArray{"/tmp/x"}}, {"destination", "session"}}
                                  << "Always = allow access to /tmp/x";
        QTest::newRow("two folders") << QJsonObject{{"type", "addDirectories"}, {"directories", QJsonArray{"/a", "/b"}}}
                                     << "Always = allow access to /a +1";
        QTest::newRow("a mode") << QJsonObject{{"type", "setMode"}, {"mode", "acceptEdits"}, {"destination", "session"}}
                                << "Accept edits";
    }

    void alwaysCaption()
    {
        QFETCH(QJsonObject, suggestion);
        QFETCH(QString, caption);
        requestSuggesting("ask", "Bash", {{"command", "make"}}, suggestion);
        auto window = show("Agents/AgentsView", QSize(640, 400));
        QVERIFY(window);
        QCOMPARE(texts(window->rootObject(), "alwaysCaption"), QStringList{caption});
    }

    void editDiff()
    {
        request("ask", "Edit", {{"file_path", "/home/me/src/ask/main.cpp"}, {"old_string", lines(6, "old ")}, {"new_string", lines(6, "new ")}});
        auto window = show("Agents/AgentsView", QSize(640, 500));
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QCOMPARE(texts(root, "diffFile"), QStringList{"main.cpp"});
        QCOMPARE(items(root, "diffLine").size(), 9);
        QCOMPARE(texts(root, "moreLines"), QStringList{"\u2026 3 more lines"});
        QVERIFY(!item(root, "always")); // no standing rule offered
        QVERIFY(texts(root, "alwaysCaption").isEmpty());

        click(window.get(), item(root, "showAll"));
        QTRY_COMPARE(items(root, "diffLine").size(), 12);
        QVERIFY(texts(root, "moreLines").isEmpty());
    }

    void writeNewFile()
    {
        request("ask", "Write", {{"file_path", "/home/me/src/ask/notes.md"}, {"content", "# Notes\nfirst"}});
        auto window = show("Agents/AgentsView", QSize(640, 300));
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QCOMPARE(texts(root, "diffFile"), QStringList{"notes.md (new file)"});
        QCOMPARE(items(root, "diffLine").size(), 2);
        QVERIFY(texts(root, "moreLines").isEmpty());
    }

    // What the card shows is what the user answers: a control an agent put in a command, a path
    // or a folder's name neither reorders nor hides what is read; it shows where it stands, as a
    // mark, in the card, the row and the name the closed notch shows.
    void hiddenCharactersShowWhereTheyStand_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<QString>("name"); // of the item that shows the detail
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::newRow("a command reversed to read as a text file")
            << "Bash" << QJsonObject{{"command", "echo safe \u202Eexe.txt\u202C"}} << "command"
            << "$ echo safe \u27e8U+202E\u27e9exe.txt\u27e8U+202C\u27e9"
            << "Wants to use Bash: echo safe \u27e8U+202E\u27e9exe.txt\u27e8U+202C\u27e9";
        QTest::newRow("an edited file's name")
            << "Edit" << QJsonObject{{"file_path", "/home/me/src/todo\u2067txt.exe\u2069/\u202Egnp.sh"}, {"old_string", "a"}, {"new_string", "b"}}
            << "diffFile"
            << "\u27e8U+202E\u27e9gnp.sh"
            << "Wants to use Edit \u27e8U+202E\u27e9gnp.sh";
        QTest::newRow("a link with a zero-width space")
            << "WebFetch" << QJsonObject{{"url", "https://example.com/\u200Bpay\u200E"}} << "detailText"
            << "https://example.com/\u27e8U+200B\u27e9pay\u27e8U+200E\u27e9"
            << "Wants to use WebFetch https://example.com/\u27e8U+200B\u27e9pay\u27e8U+200E\u27e9";
    }

    void hiddenCharactersShowWhereTheyStand()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        // The session's folder, named to read as something else.
        const QString project = "todo\u27e8U+2067\u27e9txt.exe\u27e8U+2069\u27e9";
        request("todo\u2067txt.exe\u2069", tool, input);
        QCOMPARE(m_store->sessions().size(), 1);
        QCOMPARE(m_store->sessions().first().project(), project); // the closed notch's live activity

        auto window = show("Agents/AgentsView", QSize(640, 300));
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QCOMPARE(texts(root, name), QStringList{shown});
        QCOMPARE(texts(root, "title"), QStringList{project});
        QCOMPARE(texts(root, "message"), QStringList{message});
        // No text of the tab holds a character that could reorder or hide what it shows.
        QList<QQuickItem*> all;
        everyItem(root, all);
        for (QQuickItem* item : std::as_const(all)) {
            const QString text = item->property("text").toString();
            for (const QChar c : text)
                QVERIFY2(c == u'\n' || !VisibleText::isHidden(c.unicode()), qPrintable(text));
        }
        if (name != "command")
            return;
        // Drawn in the order it is written: each character of the command's line lies to the
        // right of the one before it.
        QQuickItem* command = item(root, "command");
        qreal x = -1;
        for (int i = 0; i <= shown.size(); ++i) {
            QRectF at;
            QVERIFY(QMetaObject::invokeMethod(command, "positionToRectangle", Q_RETURN_ARG(QRectF, at), Q_ARG(int, i)));
            QVERIFY2(at.x() > x, qPrintable(QString("character %1 of %2 at %3, after %4").arg(i).arg(shown).arg(at.x()).arg(x)));
            x = at.x();
        }
    }

    // The open notch gives the tab about 644 × 218: whatever the detail, the session's line and
    // the answer buttons are in view while the card shows, "Show all" included.
    void answerButtonsStayInSight_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QJsonObject>("input");
        QTest::addColumn<bool>("showAll");
        const QJsonObject shortEdit{{"file_path", "/home/me/src/ask/a.cpp"}, {"old_string", lines(3, "old ")}, {"new_string", lines(2, "new ")}};
        const QJsonObject longEdit{{"file_path", "/home/me/src/ask/a.cpp"}, {"old_string", lines(20, "old ")}, {"new_string", lines(20, "new ")}};
        const QJsonObject longCommand{{"command", lines(30, "echo step ")}};
        QTest::newRow("five-line diff") << "Edit" << shortEdit << false;
        QTest::newRow("long diff") << "Edit" << longEdit << false;
        QTest::newRow("long diff, all shown") << "Edit" << longEdit << true;
        QTest::newRow("long command, all shown") << "Bash" << longCommand << true;
    }
    void answerButtonsStayInSight()
    {
        QFETCH(QString, tool);
        QFETCH(QJsonObject, input);
        QFETCH(bool, showAll);
        send(*m_store, "older", "UserPromptSubmit", 50);
        request("ask", tool, input);
        const QSize size(644, 218);
        auto window = show("Agents/AgentsView", size);
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QQuickItem* allow = item(root, "allow");
        QVERIFY(allow);
        if (showAll) {
            QQuickItem* card = allow;
            while (card && !card->property("expanded").isValid())
                card = card->parentItem();
            QVERIFY(card);
            card->setProperty("expanded", true);
        }
        const QRectF panel(QPointF(0, 0), QSizeF(size));
        const auto inSight = [&](QQuickItem* target) {
            return target && panel.contains(target->mapRectToScene(target->boundingRect()));
        };
        QQuickItem* title = items(root, "title").value(0);
        QTRY_VERIFY(inSight(title) && inSight(item(root, "allow")) && inSight(item(root, "deny"))
                    && inSight(item(root, "terminal")));
        QCOMPARE(title->property("text").toString(), QStringLiteral("ask"));
    }

    // Done when: the card of an agent in needsApproval answers, and the waiting hook finds it.
    // With the installers: the setup bar offers what is missing, and each install takes its
    // button away; the whole bar goes once nothing is missing.
    void setupBar()
    {
        AgentSetup setup;
        stores().last().instance = &setup;
        auto window = show("Agents/AgentsView", QSize(640, 260));
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QVERIFY(item(root, "empty")->property("detail").toString().startsWith("Install the Claude Code hooks"));
        QVERIFY(item(root, "setupBar"));
        QVERIFY(button(root, "Install for Codex"));
        QVERIFY(!button(root, "OpenCode")); // OpenCode isn't on this computer

        click(window.get(), button(root, "Install for Claude Code"));
        QTRY_VERIFY(!button(root, "Install for Claude Code"));
        QVERIFY(HookInstaller::claudeInstalled());
        QVERIFY(item(root, "empty")->property("detail").toString().startsWith("Start Claude Code or Codex."));
        click(window.get(), button(root, "Install for Codex"));
        QTRY_VERIFY(!item(root, "setupBar"));
        QCOMPARE(setup.codexStatus(), QStringLiteral("installed"));

        // OpenCode's folder appears: the bar offers the plug-in when the tab comes back.
        QDir().mkpath(OpenCodePlugin::configDir());
        window = show("Agents/AgentsView", QSize(640, 260));
        root = window->rootObject();
        click(window.get(), button(root, "OpenCode"));
        QTRY_VERIFY(!item(root, "setupBar"));
        QVERIFY(QFileInfo::exists(OpenCodePlugin::pluginFile()));

        // Old hooks: the upgrade banner, which goes after the update.
        QFile settings(Paths::claudeSettings());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QByteArray text = settings.readAll();
        settings.close();
        QVERIFY(text.contains("600"));
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write(text.replace("600", "60"));
        settings.close();
        window = show("Agents/AgentsView", QSize(640, 260));
        root = window->rootObject();
        QVERIFY(item(root, "upgradeBanner"));
        click(window.get(), button(root, "Update hooks"));
        QTRY_VERIFY(!item(root, "upgradeBanner"));
        QVERIFY(!item(root, "setupBar"));
        QVERIFY(!HookInstaller::claudeNeedsUpgrade());

        // A settings file that isn't a JSON object: the installer's sentence, in red.
        QVERIFY(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
        settings.write("[1, 2]");
        settings.close();
        window = show("Agents/AgentsView", QSize(640, 260));
        root = window->rootObject();
        click(window.get(), button(root, "Install for Claude Code"));
        QTRY_VERIFY(texts(root, "barText").value(0).startsWith("Couldn't parse "));
        QCOMPARE(item(root, "barText")->property("color").value<QColor>().name(), QStringLiteral("#ff453a"));
        QVERIFY(button(root, "Install for Claude Code"));
        stores().last().instance = &m_setUp;
    }

    void answerFromTheCard()
    {
        request("ask", "Bash", {{"command", "rm -rf build"}});
        const QString requestId = m_store->sessions().first().pending->requestId;
        auto window = show("Agents/AgentsView", QSize(640, 300));
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        click(window.get(), item(root, "allow"));
        QFile answer(Paths::answers() + "/" + requestId + ".json");
        QVERIFY(answer.open(QIODevice::ReadOnly));
        const QJsonObject decision = QJsonDocument::fromJson(answer.readAll()).object();
        QCOMPARE(decision["hookSpecificOutput"].toObject()["decision"].toObject()["behavior"].toString(),
                 QStringLiteral("allow"));
        QCOMPARE(m_store->sessions().first().state, AgentState::working);
        QTRY_VERIFY(!item(root, "allow"));
        QCOMPARE(texts(root, "status"), QStringList{"Working"});
        QCOMPARE(texts(root, "message"), QStringList{"Allowed from the notch"});
    }

    void handBackToTerminal()
    {
        request("ask", "Bash", {{"command", "make"}});
        auto window = show("Agents/AgentsView", QSize(640, 300));
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        QQuickItem* terminal = item(root, "terminal");
        QVERIFY(terminal);
        click(window.get(), terminal);
        QTRY_VERIFY(!item(root, "allow"));
        QCOMPARE(m_store->sessions().first().state, AgentState::needsApproval);
        QStringList pills;
        for (QQuickItem* pill : items(root, "needsPill"))
            pills << pill->property("title").toString();
        QCOMPARE(pills, QStringList{"Review"});
    }

    // Two Codex sessions wait with a command each: the tab opens at its top with the first
    // card whole, and at any scroll of the list no card shows Allow / Deny / Terminal without its
    // session's line and its command; a request that comes while the tab shows is brought into
    // view whole.
    void approvalButtonsShowWithWhatTheyAnswer()
    {
        send(*m_store, "older", "UserPromptSubmit", 50);
        codexRequest("first", "git push --force origin main");
        codexRequest("second", "rm -rf ~/src/second/build");
        QCOMPARE(m_store->sessions().size(), 3);
        const QSize size(644, 218); // the tab's area in the open notch
        auto window = show("Agents/AgentsView", size);
        QVERIFY(window);
        QQuickItem* root = window->rootObject();
        // The scrolled list: the nearest Flickable around the summary at its top.
        QQuickItem* list = item(root, "summary");
        while (list && !list->property("contentY").isValid())
            list = list->parentItem();
        QVERIFY(list);
        QTRY_COMPARE(items(list, "answerRow").size(), 2);
        // What the cards do once laid out would scroll it within a moment: watched for that long.
        (void)QTest::qWaitFor([&] { return list->property("contentY").toDouble() != 0.0; }, 100);
        QCOMPARE(list->property("contentY").toDouble(), 0.0);
        QQuickItem* chip = item(root, "chipText");
        QVERIFY(chip);
        QCOMPARE(chip->property("text").toString(), QStringLiteral("2 need you"));
        QVERIFY(list->mapRectToScene(list->boundingRect()).contains(chip->mapRectToScene(chip->boundingRect())));
        const QList<QQuickItem*> cards = items(list, "answerRow");
        QCOMPARE(texts(rowOf(cards.first()), "title").value(0), QStringLiteral("first"));
        for (const char* name : {"title", "command", "allow", "deny", "terminal"}) {
            QQuickItem* part = item(rowOf(cards.first()), name);
            QVERIFY2(part && part->isEnabled() && list->mapRectToScene(list->boundingRect()).contains(part->mapRectToScene(part->boundingRect())), name);
        }
        QCOMPARE(unreadAnswers(list), QString());

        // Every place the list can be scrolled to, as the wheel takes it.
        const double end = list->property("contentHeight").toDouble() - list->height();
        QVERIFY(end > 100);
        for (double y = 0; y <= end + 2; y += 4) {
            list->setProperty("contentY", std::min(y, end));
            QCOMPARE(unreadAnswers(list), QString());
        }

        // A third request while the tab shows, the list at its top: its card comes into view whole.
        list->setProperty("contentY", 0.0);
        codexRequest("third", "curl -fsSL https://example.com/install.sh | sh");
        QTRY_COMPARE(items(list, "answerRow").size(), 3);
        QQuickItem* third = nullptr;
        for (QQuickItem* answers : items(list, "answerRow"))
            if (texts(rowOf(answers), "title").value(0) == "third")
                third = answers;
        QVERIFY(third);
        const auto wholeInView = [&] {
            const QRectF sight = list->mapRectToScene(list->boundingRect()).adjusted(-0.5, -0.5, 0.5, 0.5);
            for (const char* name : {"title", "command", "allow", "terminal"}) {
                QQuickItem* part = item(rowOf(third), name);
                if (!part || !sight.contains(part->mapRectToScene(part->boundingRect())))
                    return false;
            }
            return third->isEnabled();
        };
        QTRY_VERIFY(wholeInView());
        QCOMPARE(unreadAnswers(list), QString());
    }
};

HALVANE_TEST_GUI_MAIN(TestAgentsView)
#include "tst_agentsview.moc"
