// The Tabs & Widgets, Agents, AI Usage, Clipboard and Later panes as views: drawn off-screen in
// the settings window in a light and a dark palette (pictures kept beside the test binary), and
// built on their own with a keyring in memory and a stand-in application, their buttons pressed.

#include "QmlWarnings.h"
#include "Agents/AgentSetup.h"
#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"
#include "Notch/SymbolImageProvider.h"
#include "Views/AgentImageProvider.h"
#include "PaneFakes.h"
#include "Platform/ClipboardService.h"
#include "Platform/PasteKeyboard.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsPanes.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/Settings/AppSettings.h"
#include "SettingsRenders.h"
#include "SettingsViewParts.h"
#include "TestHome.h"
#include "Usage/ClaudeOAuth.h"
#include "Usage/UsageStore.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"
#include "Widgets/BrowserTabs.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>

namespace {

// Every object of a built view: its items and their QObject children, delegates included.
void collect(QObject* object, QList<QObject*>& into)
{
    // One item can be reached twice, as a QObject child and as a visual child. Skipping what is
    // already listed keeps the counts in the tests right and ends the recursion.
    if (!object || into.contains(object))
        return;
    into << object;
    for (QObject* child : object->children())
        collect(child, into);
    // An item's visual parent and its QObject parent can differ, as with the rows a view makes
    // from a delegate, so walking children() alone would miss some items.
    if (auto* item = qobject_cast<QQuickItem*>(object))
        for (QQuickItem* child : item->childItems())
            collect(child, into);
}

// The visible objects of a kind ("QQuickText", "QQuickAbstractButton", or any) whose `property`
// is `value`.
QList<QObject*> find(QObject* root, const char* property, const QString& value, const char* kind = "QObject")
{
    QList<QObject*> all;
    collect(root, all);
    QList<QObject*> found;
    for (QObject* object : std::as_const(all)) {
        // An object without the property gives an invalid QVariant, whose string is empty. It
        // can't match a non-empty `value`, but a search for an empty string would match such
        // objects too.
        if (!object->inherits(kind) || object->property(property).toString() != value)
            continue;
        // isVisible() is also false when an ancestor is hidden, so a button in a hidden group
        // isn't found. Objects that aren't items have no visibility and count as found.
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item || item->isVisible())
            found << object;
    }
    return found;
}

// Emits the `clicked` signal of the one visible button with this text, so its handler runs with no
// mouse event and whether or not the button is enabled. None or several such buttons fail the
// test, with the text as the message. A failed QVERIFY here returns from this helper only, and the
// calling test goes on.
void press(QObject* root, const QString& buttonText)
{
    const QList<QObject*> buttons = find(root, "text", buttonText, "QQuickAbstractButton");
    QVERIFY2(buttons.size() == 1, qPrintable(buttonText));
    QVERIFY(QMetaObject::invokeMethod(buttons.first(), "clicked"));
}

// Writes a widget folder named `id` with its manifest and a small script. Both files are flushed
// and closed when the function returns, so call it before building the view that is to list the
// widget.
void addWidget(const QString& id, const QByteArray& manifest)
{
    const QString dir = Paths::widgets() + QLatin1Char('/') + id;
    QDir().mkpath(dir);
    QFile json(dir + "/widget.json");
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(manifest);
    QFile script(dir + "/run.sh");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho hi\n");
    // 0x7700 is read, write and execute for the owner (0x7000) and for the current user (0x0700),
    // with nothing for group or others.
    script.setPermissions(QFile::Permissions(0x7700));
}

// One pane built on its own in an engine with this test's stores.
struct PaneView : SettingsViewParts {
    // The view holds a raw pointer to the controller, so the root has to go first. The engine and
    // the panes belong to the base class and outlive both.
    std::unique_ptr<SettingsController> controller;
    std::unique_ptr<QObject> root;

    // `name` under Settings/Panes, or a path of the views ("Settings/SettingsView") for a view
    // that makes its own controller.
    explicit PaneView(const QString& name)
        : SettingsViewParts(BrowserTabs::system())
    {
        controller.reset(panes->controller(nullptr));
        // "AgentsPane" has no slash, so it becomes "Settings/Panes/AgentsPane" and gets this
        // controller as it is created. "Settings/SettingsView" is used as it stands and gets none,
        // so for that view `controller` here is not the one on screen.
        const bool pane = !name.contains('/');
        QQmlComponent component(&engine, OffscreenRenderer::view(pane ? "Settings/Panes/" + name : name));
        root.reset(pane ? component.createWithInitialProperties({{"controller", QVariant::fromValue(controller.get())}})
                        : component.create());
        // A view that fails to build leaves root null with the reason in the log, which is why the
        // tests check view.root before they use it.
        if (!root)
            qWarning() << component.errorString();
    }
    ~PaneView() { root.reset(); }
};

// Every text a built view shows: the visible objects' texts, titles, subtitles, notes and labels.
QStringList shownTexts(QObject* root)
{
    QList<QObject*> all;
    collect(root, all);
    QStringList texts;
    for (QObject* object : std::as_const(all)) {
        auto* item = qobject_cast<QQuickItem*>(object);
        if (item && !item->isVisible())
            continue;
        // One object can add several texts, and a text held by both a component and its inner
        // label is listed twice, so use the list to ask whether a text is there, not how often.
        // The type check keeps out numbers and other values that toString() would turn into text.
        for (const char* property : {"text", "title", "subtitle", "note", "label", "placeholderText"}) {
            const QVariant value = object->property(property);
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
                texts << value.toString();
        }
    }
    return texts;
}

} // namespace

class TestPanesRender : public QObject {
    Q_OBJECT

private slots:
    // Some cases create agent folders and settings that would change what others see:
    // tabsPaneButtons expects no agent folder at all, and the sidebar's badge has to start at 0/3.
    // So each case starts with these folders removed.
    void init()
    {
        QmlWarnings::failTest();
        QDir(Paths::root()).removeRecursively();
        for (const char* dir : {"/.claude", "/.codex", "/.config/opencode", "/.cursor"})
            QDir(TestHome::path() + dir).removeRecursively();
    }
    // The palette belongs to the whole application. Cleanup runs after a failed case too, so a
    // dark palette never reaches the next one.
    void cleanup() { QGuiApplication::setPalette(QPalette()); }

    void panesInTheWindow_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<int>("minimumInk");
        // This constructor takes the button colour, then the window colour, and derives the rest.
        // The text colour follows the window's brightness: dark text on 240, light text on 36.
        const QPalette light(QColor(230, 230, 230), QColor(240, 240, 240));
        const QPalette dark(QColor(60, 60, 62), QColor(36, 36, 38));
        // Five pages in two palettes make ten rows. The least ink differs by page because some
        // panes draw far less than others, but it is the same for both palettes. The row's tag,
        // such as "tabs-light", also names the saved picture.
        for (const auto& [page, ink] : {std::pair{"tabs", 5000}, {"agents", 4000}, {"usage", 1500}, {"clipboard", 2000}, {"later", 1500}}) {
            QTest::addRow("%s-light", page) << QString(page) << light << ink;
            QTest::addRow("%s-dark", page) << QString(page) << dark << ink;
        }
    }

    void panesInTheWindow()
    {
        QFETCH(QString, page);
        QFETCH(QPalette, palette);
        QFETCH(int, minimumInk);
        // The palette, the widget and the chosen page all have to be in place before the window is
        // rendered, since renderSettingsWindow() takes no arguments and finds them through shared
        // state.
        QGuiApplication::setPalette(palette);
        addWidget("weather", "{\"title\":\"Weather\",\"entry\":\"run.sh\",\"icon\":\"sun.max\",\"secrets\":[\"OWM_KEY\"]}");
        Defaults::shared().set(Settings::settingsPage, page);
        const auto image = renderSettingsWindow();
        QVERIFY2(image, image ? "" : qPrintable(image.error().message));
        QVERIFY(image->save(settingsRenderDir() + "/" + QTest::currentDataTag() + ".png"));
        // Below the page header, the pane's groups and rows.
        const int ink = inkPixels(*image, {270, 130, 640, 520});
        // The limit itself isn't enough: a tabs picture with exactly 5000 ink pixels fails. The
        // message gives the count, which helps when a changed layout calls for a new limit.
        QVERIFY2(ink > minimumInk, qPrintable(QString::number(ink)));
    }

    void tabsPaneButtons()
    {
        // The manifest names a secret, and that is what brings up the "Widget keys" group. Without
        // such a widget the group is missing, as noKeysNoKeysGroup checks.
        addWidget("weather", "{\"title\":\"Weather\",\"entry\":\"run.sh\",\"secrets\":[\"OWM_KEY\"]}");
        PaneView view("TabsPane");
        QVERIFY(view.root);
        QCOMPARE(find(view.root.get(), "label", "Widget keys").size(), 1);

        press(view.root.get(), "Browse Gallery…");
        press(view.root.get(), "New Widget…");
        QCOMPARE(view.host.calls, QStringList({"gallery", "new"}));
        press(view.root.get(), "Install Skill");
        QCOMPARE(view.controller->toast(), QString("No agent folders found."));

        // Save is enabled exactly when the typed text holds more than white space.
        QTRY_COMPARE(find(view.root.get(), "placeholderText", "Paste key").size(), 1);
        QObject* field = find(view.root.get(), "placeholderText", "Paste key").first();
        QObject* save = find(view.root.get(), "text", "Save", "QQuickAbstractButton").first();
        field->setProperty("text", " \t\n ");
        QCOMPARE(save->property("enabled").toBool(), false);
        field->setProperty("text", " k3y ");
        QCOMPARE(save->property("enabled").toBool(), true);
        QVERIFY(QMetaObject::invokeMethod(save, "clicked"));
        // The toast may come after the click has returned, so this waits for it. The stored value
        // is looked at only then.
        QTRY_COMPARE(view.controller->toast(), QString("OWM_KEY saved to your keyring."));
        // The key was typed as " k3y " and is stored as "k3y": the spaces around it are dropped
        // before it reaches the keyring.
        QCOMPARE(view.secrets.values.value("OWM_KEY"), QString("k3y"));
        QTRY_COMPARE(find(view.root.get(), "text", "Saved", "QQuickText").size(), 1);
        QCOMPARE(find(view.root.get(), "text", "Replace…", "QQuickAbstractButton").size(), 1);
        QCOMPARE(field->property("text").toString(), QString());
    }

    void noKeysNoKeysGroup()
    {
        PaneView view("TabsPane");
        QVERIFY(view.root);
        QCOMPARE(find(view.root.get(), "label", "Widget keys").size(), 0);
        // The model lives as long as the pane.
        QPointer<QObject> model = view.root->property("model").value<QObject*>();
        QVERIFY(model);
        // Destroying the view has to destroy its model too. The QPointer turns null at that
        // moment, where a plain pointer would be left dangling. The later reset in ~PaneView then
        // has nothing to do.
        view.root.reset();
        QVERIFY(!model);
    }

    void agentsPaneConnects()
    {
        QDir().mkpath(TestHome::path() + "/.claude");
        QFile settings(Paths::claudeSettings());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("{}");
        // Closing flushes the file, so the pane reads the whole "{}" and not an empty file.
        settings.close();
        PaneView view("AgentsPane");
        QVERIFY(view.root);
        QCOMPARE(find(view.root.get(), "text", "Not connected", "QQuickText").size(), 2);
        // More than one agent can offer Connect here, and press() insists on a single match, so
        // the first one is taken. The toast below confirms that it was Claude Code's.
        QVERIFY(QMetaObject::invokeMethod(find(view.root.get(), "text", "Connect", "QQuickAbstractButton").first(), "clicked"));
        QCOMPARE(view.controller->toast(),
                 QString("Claude Code connected. New and restarted sessions report to the notch."));
        QTRY_COMPARE(find(view.root.get(), "text", "Connected", "QQuickText").size(), 1);
    }

    // The toast after connecting Codex is a long sentence: it is shown whole, wrapped inside the
    // detail column, not cut at "trust the…".
    void connectToastIsShownWhole()
    {
        // SettingsView is built without a page argument, so the page is chosen through the stored
        // setting, before the view exists.
        Defaults::shared().set(Settings::settingsPage, QStringLiteral("agents"));
        PaneView view("Settings/SettingsView");
        QVERIFY(view.root);
        // The window is declared after the view and so is destroyed first. The root becomes only a
        // visual child of the window's content item, so the window doesn't delete it and the view
        // still owns it.
        QQuickWindow window;
        window.resize(942, 704);
        auto* root = qobject_cast<QQuickItem*>(view.root.get());
        root->setParentItem(window.contentItem());
        root->setSize({942, 704});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTRY_COMPARE(find(root, "title", "Codex").size(), 1);
        // Other agents have a Connect button too. Searching inside the object titled "Codex" picks
        // the right one.
        const QList<QObject*> connect = find(find(root, "title", "Codex").first(), "text", "Connect", "QQuickAbstractButton");
        QCOMPARE(connect.size(), 1);
        QVERIFY(QMetaObject::invokeMethod(connect.first(), "clicked"));
        const QString sentence = "Codex connected. Codex runs the new hooks once you trust them in its “Hooks need review” screen.";
        QTRY_COMPARE(find(root, "text", sentence, "QQuickText").size(), 1);
        auto* text = qobject_cast<QQuickItem*>(find(root, "text", sentence, "QQuickText").first());
        // The capsule is the text's visual parent. It fades in, so the test waits for full opacity
        // before it takes the picture.
        QQuickItem* toast = text->parentItem();
        QTRY_VERIFY(toast->opacity() == 1);
        QVERIFY(window.grabWindow().save(settingsRenderDir() + "/agents-toast.png"));
        // `truncated` is true when the text was elided. The size check after it catches the other
        // case, a text that is complete but spills out of its capsule.
        QVERIFY(!text->property("truncated").toBool());
        QVERIFY(text->height() <= toast->height() && text->width() <= toast->width());
        // The whole capsule is in the column, above its bottom edge.
        const QRectF shown = toast->mapRectToItem(toast->parentItem(), QRectF(0, 0, toast->width(), toast->height()));
        // The capsule's rectangle is mapped into its parent's coordinates, so this compares it
        // with the column and not with the window. Touching an edge still counts as inside. A
        // failure prints x, y, width and height.
        QVERIFY2(QRectF(0, 0, toast->parentItem()->width(), toast->parentItem()->height()).contains(shown),
                 qPrintable(QString("%1,%2 %3×%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
    }

    // The sidebar's badges follow the agents the window counts on its tick, as the footer does.
    void sidebarBadgeFollowsTheCount()
    {
        PaneView view("Settings/SettingsView");
        QVERIFY(view.root);
        // The sidebar's list makes its rows only in a window, where it has room.
        QQuickWindow window;
        window.resize(942, 704);
        auto* item = qobject_cast<QQuickItem*>(view.root.get());
        item->setParentItem(window.contentItem());
        item->setSize({942, 704});
        window.show();
        // This view made its own controller, so refreshing view.controller would leave the sidebar
        // as it was.
        auto* controller = view.root->property("controller").value<QObject*>();
        QVERIFY(controller);
        // The row is looked up again on each try, because the list may not have made it yet or may
        // have replaced it. "no row" tells a missing row from a wrong badge in the failure
        // message.
        const auto agentsRow = [&] {
            const QList<QObject*> rows = find(view.root.get(), "modelData", "agents");
            return rows.isEmpty() ? QString("no row") : rows.first()->property("badge").toString();
        };
        QTRY_COMPARE(agentsRow(), QString("0/3"));

        QDir().mkpath(TestHome::path() + "/.claude");
        QFile settings(Paths::claudeSettings());
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // A brask-hook command under one event is enough for Claude Code to count as connected,
        // which turns 0/3 into 1/3. The file has to be closed before the refresh reads it.
        settings.write("{\"hooks\":{\"Stop\":[{\"hooks\":[{\"command\":\"brask-hook stop\"}]}]}}");
        settings.close();
        // Calling refresh directly saves waiting for the window's tick. The footer is right as
        // soon as it returns, while the badge is given time to follow.
        QVERIFY(QMetaObject::invokeMethod(controller, "refresh"));
        QCOMPARE(controller->property("footerText").toString(), QString("1 agent connected"));
        QTRY_COMPARE(agentsRow(), QString("1/3"));
    }

    void smallPanesBuild_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("text");
        QTest::newRow("usage") << "UsagePane"
                               << "Live plan limits";
        QTest::newRow("clipboard") << "ClipboardPane"
                                   << "Paste automatically";
        QTest::newRow("later") << "LaterPane"
                               << "Allowed";
    }

    void smallPanesBuild()
    {
        QFETCH(QString, pane);
        QFETCH(QString, text);
        PaneView view(pane);
        QVERIFY(view.root);
        // The text may be a row's title or a plain label, and either will do. It only shows that
        // the pane was built with its content.
        QVERIFY(!find(view.root.get(), "title", text).isEmpty() || !find(view.root.get(), "text", text).isEmpty());
    }

    // The sentences written for this desktop stand where the panes show them, and no pane names
    // another desktop's keys, keychain, file browser, settings app or computer.
    void desktopTexts_data()
    {
        // Each entry of `texts` has to equal a whole shown text, not a part of one. That is why
        // "Or click it" and "Or click it, or press Ctrl+Alt+Space" can be told apart, and why a
        // shortcut's keys are listed one by one.
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<bool>("held"); // the app holds its global keys
        QTest::newRow("general") << "GeneralPane"
                                 << QStringList{"Works best when Halvane is installed, not run from a build folder.",
                                                "Of the open notch. Closed, it stays black",
                                                "While a full-screen app or video is showing", "Save to Later",
                                                "Opens Later, ready to type or paste a link", "Or click it, or press Ctrl+Alt+Space",
                                                "Hold Super+Shift and tap V; release to paste", "Ctrl", "Alt", "Space", "Super", "Shift",
                                                "V", "L", "Esc"}
                                 << QStringList() << true;
        // Another program holds the notch's key and Later's: neither is offered.
        QTest::newRow("general, keys held by another program")
            << "GeneralPane" << QStringList{"Or click it", "Held by another app", "Super", "Esc"}
            << QStringList{"Or click it, or press Ctrl+Alt+Space", "Space", "L"} << false;
        QTest::newRow("tabs") << "TabsPane"
                              << QStringList{"Stored in your keyring (service “halvane”), the same as `brask secret set`. Widgets get "
                                             "them as environment variables; they're never written to the widget folder."}
                              << QStringList() << true;
        // Codex is answered from the notch too, without Always. The terminals of another system
        // (cmux, Orca) aren't offered where they aren't installed.
        QTest::newRow("agents") << "AgentsPane"
                                << QStringList{"Allow, Always or Deny Claude Code permission requests and Allow or Deny Codex "
                                               "ones, with the command or diff shown"}
                                << QStringList{"cmux tab switching", "Terminals",
                                               "Same password as cmux › Settings › Automation › Password. Stored in your keyring."}
                                << true;
        // The host name is taken from the endpoint the code uses, so the sentence in the pane has
        // to name the same server.
        QTest::newRow("usage") << "UsagePane"
                               << QStringList{"Reads Claude Code's own login from its credentials file and sends it only to "
                                              + ClaudeOAuth::defaultEndpoint().host()
                                              + ", using an undocumented endpoint that may change. Codex limits always come from local "
                                                "Codex logs."}
                               << QStringList() << true;
        QTest::newRow("clipboard") << "ClipboardPane"
                                   << QStringList{"Cycle with Super+Shift+V",
                                                  "Needs the XTest extension, used only to send Ctrl+V. Without it the item is copied and "
                                                  "you press Ctrl+V.",
                                                  "Keeps the last 50 text items on this computer and skips anything password managers mark "
                                                  "as concealed."}
                                   << QStringList{"Allow…"} << true;
        QTest::newRow("later") << "LaterPane"
                               << QStringList{"Reminders", "Your iCalendar reminder lists, which any CalDAV tool can sync", "Allowed"}
                               << QStringList{"Close tabs after saving", "Allow…", "Open Privacy Settings…"} << true;
    }

    void desktopTexts()
    {
        QFETCH(QString, pane);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, absent);
        QFETCH(bool, held);
        // Added for every row though only the tabs pane needs it: its keyring sentence belongs to
        // the group that a widget with secrets brings up.
        addWidget("weather", "{\"title\":\"Weather\",\"entry\":\"run.sh\",\"secrets\":[\"OWM_KEY\"]}");
        PaneView view(pane);
        QVERIFY(view.root);
        // Set after the view is built, so the pane has to follow the change while it is open.
        view.model.setHeldKeys(held, held);
        // Key rows appear once the keyring has answered.
        for (const QString& text : std::as_const(texts))
            QTRY_VERIFY2(shownTexts(view.root.get()).contains(text), qPrintable(text));
        // Taken once all the expected texts are there. Taken earlier, the checks for absent texts
        // could pass just because the pane wasn't filled yet.
        const QStringList shown = shownTexts(view.root.get());
        for (const QString& text : std::as_const(absent))
            QVERIFY2(!shown.contains(text), qPrintable(text));
        // The word boundaries keep out chance matches: "Dock" is caught but "Docker" isn't, and
        // ".app" is caught at the end of a name but not inside ".apple".
        static const QRegularExpression elsewhere(
            QStringLiteral("[⌘⌥⌃⇧]|Keychain|Finder|\\bMac\\b|macOS|System Settings|Apple|iCloud|/Applications|\\bOrca\\b|\\.app\\b|\\bDock\\b|menu bar|AirDrop"));
        for (const QString& text : shown)
            QVERIFY2(!elsewhere.match(text).hasMatch(), qPrintable(text));
    }

    // A note under a group is as tall as its wrapped lines: the next group follows at the
    // layout's spacing, with no band of empty space between them.
    void aNoteIsAsTallAsItsLines()
    {
        // The engine is declared before the view that uses it and so outlives it. It takes
        // ownership of both image providers.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        engine.addImageProvider(QStringLiteral("agent"), new AgentImageProvider);
        QQuickView view(&engine, nullptr);
        // The root takes the window's size, so the layout gets a real width of 600 for the note to
        // wrap in.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(&engine);
        // The last Item takes all the spare height. Without it the layout could spread that room
        // among the others, and the gap measured below would say nothing about the note.
        component.setData("import QtQuick\n"
                          "import QtQuick.Layouts\n"
                          "import Halvane\n"
                          "ColumnLayout {\n"
                          "    spacing: 22\n"
                          "    SettingsNote {\n"
                          "        objectName: 'note'\n"
                          "        text: 'Connecting writes the hook into the agent\\'s config, saving a `.halvane-backup` '\n"
                          "              + 'copy first. Without it the notch still sees agents working, but not when they need you.'\n"
                          "    }\n"
                          "    Rectangle { objectName: 'next'; Layout.fillWidth: true; implicitHeight: 20 }\n"
                          "    Item { Layout.fillHeight: true }\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/qt/qml/Halvane/NoteTest.qml")));
        QObject* root = component.create(); // the view owns it
        QVERIFY2(root, qPrintable(component.errorString()));
        view.setContent(component.url(), &component, root);
        view.resize(600, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* note = root->findChild<QQuickItem*>(QStringLiteral("note"));
        auto* next = root->findChild<QQuickItem*>(QStringLiteral("next"));
        QVERIFY(note && next);
        // The height depends on the width the text wraps in, so the width has to settle first. 500
        // of the window's 600 leaves room for margins.
        QTRY_VERIFY(note->width() > 500);
        // Two or three lines of 11 px text, not the height of the text wrapped at no width.
        QTRY_VERIFY2(note->height() < 60, qPrintable(QString::number(note->height())));
        // Only the layout's spacing of 22 may lie between them: a note at y 0 that is 40 high puts
        // the next item at 62. Extra height inside the note is caught by the limit of 60 above,
        // since it would move both edges together.
        QCOMPARE(next->y() - (note->y() + note->height()), 22.0);
    }
};

HALVANE_TEST_GUI_MAIN(TestPanesRender)
#include "tst_panesrender.moc"
