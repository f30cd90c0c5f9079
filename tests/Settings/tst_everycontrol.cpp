// Every control of the settings window that stores something, operated as a user does (a click
// on its point, keys typed) in the window drawn off-screen, judged by the settings file read back:
// exactly the one setting its row names changed, to the row's value. The controls are found by
// walking each built page, so a control without a row fails until it has one.

#include "Notch/NotchTab.h"
#include "QmlWarnings.h"
#include "Settings/SettingsController.h"
#include "SettingsViewParts.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"
#include "Widgets/BrowserTabs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

// What a row expects of its control: the setting it writes and the value it leaves there; or,
// for a control that keeps its value outside the settings file, with an empty key, where that
// value lands ("keyring:NAME" or "file:PATH" under the config folder).
struct Row {
    QString page;
    QString label; // the row's title, then " › " and the choice or field for a control of many
    QString key;
    QJsonValue value;
    QJsonObject start = {}; // settings in the file before the window opens
};

const QList<Row>& table()
{
    static const QList<Row> rows = [] {
        QList<Row> r{
            {"general", "Launch at login", "", "file:autostart/io.halvane.Halvane.desktop"},
            {"general", "Now playing beside the notch", "showMediaLive", false},
            {"general", "Size › Compact", "notchScale", 0.9},
            {"general", "Size › Standard", "notchScale", 1.0, {{"notchScale", 1.15}}},
            {"general", "Size › Large", "notchScale", 1.15},
            {"general", "Background › black", "notchStyle", "black", {{"notchStyle", "plum"}}},
            {"general", "Background › graphite", "notchStyle", "graphite"},
            {"general", "Background › midnight", "notchStyle", "midnight"},
            {"general", "Background › plum", "notchStyle", "plum"},
            {"general", "Open on hover", "openOnHover", false},
            {"general", "Open on hover › Instantly", "hoverDelay", 0.05},
            {"general", "Open on hover › Quickly", "hoverDelay", 0.15, {{"hoverDelay", 0.45}}},
            {"general", "Open on hover › After a pause", "hoverDelay", 0.45},
            {"general", "Show the notch on › Screen with the pointer", "notchDisplay", "follow", {{"notchDisplay", "builtin"}}},
            {"general", "Show the notch on › Built-in display only", "notchDisplay", "builtin"},
            {"general", "Hide over full-screen apps", "hideInFullScreen", false},
            {"general", "Agents", "settingsPage", "agents"},
            {"general", "Custom widgets", "settingsPage", "tabs"},
            {"general", "Accessibility", "settingsPage", "clipboard"},
            {"tabs", "Owm key › Paste key", "", "keyring:OWM_KEY"},
            {"agents", "Answer from the notch", "answerFromNotch", false},
            {"agents", "Open the notch", "peekOnApproval", false},
            {"agents", "Play a sound", "approvalSound", false},
            {"agents", "cmux tab switching › Password", "", "keyring:cmux"},
            {"usage", "Live plan limits", "claudeLiveLimits", true},
            {"clipboard", "Cycle with Super+Shift+V", "clipCycleEnabled", false},
            {"later", "Close tabs after saving", "laterCloseTabs", false},
        };
        // The notch's tabs, in their first order (the registry's, then the custom widget the
        // test adds), each with its switch.
        for (const NotchTab& tab : NotchTab::builtIns())
            r.append({"tabs", tab.title(), "hiddenTabs", QJsonArray{tab.key()}});
        r.append({"tabs", "Weather", "hiddenTabs", QJsonArray{"custom:weather"}});
        return r;
    }();
    return rows;
}

const QStringList pages{"general", "tabs", "agents", "usage", "clipboard", "later", "about"};

QString settingsFile() { return TestHome::path() + QStringLiteral("/.config/halvane/settings.json"); }

QJsonObject readSettings()
{
    QFile file(settingsFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void writeSettings(const QJsonObject& settings)
{
    QDir().mkpath(QFileInfo(settingsFile()).path());
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(settings).toJson());
}

class ReadableTabs final : public BrowserTabs {
public:
    bool canReadTabs() const override { return true; }
    std::optional<QString> target() const override { return std::nullopt; }
    std::expected<QList<Tab>, QString> readTabs(const QString&, bool) override { return QList<Tab>(); }
    void closeTabs(const QString&, const QList<Tab>&) override { }
};

void collect(QQuickItem* item, QList<QQuickItem*>& into)
{
    if (!item || !item->isVisible())
        return;
    into << item;
    for (QQuickItem* child : item->childItems())
        collect(child, into);
}

bool isA(const QObject* object, const char* qmlType)
{
    for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass())
        if (QByteArray(meta->className()).startsWith(qmlType))
            return true;
    return false;
}

QString rowTitle(QQuickItem* item)
{
    for (QQuickItem* up = item; up; up = up->parentItem())
        if (isA(up, "SettingsRow"))
            return up->property("title").toString();
    return QStringLiteral("(no row)");
}

// A control that stores something, found on a page: how to name it and operate it.
struct Control {
    QString label;
    QQuickItem* item;
    int choice = -1; // of a picker's list
};

// Switches, pickers and their choices, sliders, fields, and items a tap selects (swatches,
// rows that lead elsewhere). Plain buttons act rather than store, and are left out.
QList<Control> controlsOn(QQuickItem* pane)
{
    QList<QQuickItem*> items;
    collect(pane, items);
    QList<Control> found;
    for (QQuickItem* item : std::as_const(items)) {
        const QString title = rowTitle(item);
        if (item->inherits("QQuickSwitch") || item->inherits("QQuickSlider")) {
            found.append({title, item});
        } else if (item->inherits("QQuickComboBox")) {
            const int count = item->property("count").toInt();
            for (int i = 0; i < count; ++i) {
                QString text;
                QMetaObject::invokeMethod(item, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, i));
                found.append({title + " › " + text, item, i});
            }
        } else if (item->inherits("QQuickAbstractButton") && item->property("checkable").toBool()) {
            found.append({title + " › " + item->property("text").toString(), item});
        } else if (item->inherits("QQuickAbstractButton") && !item->inherits("QQuickButton") && item->isVisible()) {
            // A drawn control the keyboard reaches too (a swatch, a row that leads elsewhere): a
            // bare button over the item it stands for, whose choice is that item's.
            QString choice = item->property("modelData").toString();
            if (choice.isEmpty() && item->parentItem())
                choice = item->parentItem()->property("modelData").toString();
            found.append({choice.isEmpty() ? title : title + " › " + choice, item});
        } else if (item->inherits("QQuickTextInput") && item->isEnabled() && !item->property("readOnly").toBool()) {
            found.append({title + " › " + item->property("placeholderText").toString(), item});
        } else {
            for (QObject* child : item->children()) {
                if (!child->inherits("QQuickTapHandler") || !child->property("enabled").toBool())
                    continue;
                const QString choice = item->property("modelData").toString();
                found.append({choice.isEmpty() ? title : title + " › " + choice, item});
            }
        }
    }
    return found;
}

ReadableTabs readableTabs;

// The settings window on one page, shown off-screen tall enough that every row is on screen.
struct Window : SettingsViewParts {
    std::unique_ptr<QQuickItem> root;
    QQuickWindow window;

    Window()
        : SettingsViewParts(readableTabs)
    {
        QQmlComponent component(&engine, OffscreenRenderer::view(QStringLiteral("Settings/SettingsView")));
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!root) {
            qWarning() << component.errorString();
            return;
        }
        window.resize(1000, 1800);
        root->setParentItem(window.contentItem());
        root->setSize({1000, 1800});
        window.show();
    }
    ~Window() { root.reset(); }

    // The page's pane once its rows are laid out.
    QQuickItem* pane(const QString& page)
    {
        const QByteArray type = page == "usage" ? QByteArray("UsagePane") : (page.at(0).toUpper() + page.mid(1) + "Pane").toLatin1();
        QList<QQuickItem*> items;
        collect(root.get(), items);
        for (QQuickItem* item : std::as_const(items))
            if (isA(item, type.constData()) && item->height() > 0)
                return item;
        return nullptr;
    }
};

void addWidget()
{
    const QString dir = Paths::widgets() + QStringLiteral("/weather");
    QDir().mkpath(dir);
    QFile json(dir + "/widget.json");
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write("{\"title\":\"Weather\",\"entry\":\"run.sh\",\"secrets\":[\"OWM_KEY\"]}");
    QFile script(dir + "/run.sh");
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho hi\n");
    script.setPermissions(QFile::Permissions(0x7700));
}

QPoint centre(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

} // namespace

Q_DECLARE_METATYPE(Row)

class TestEveryControl : public QObject {
    Q_OBJECT

private slots:
    // The cmux password is offered only where its tool is installed: a stand-in on the PATH
    // shows it, so its row is walked too.
    void initTestCase()
    {
        const QString tools = TestHome::path() + "/tools";
        QDir().mkpath(tools);
        QFile cmux(tools + "/cmux");
        QVERIFY(cmux.open(QIODevice::WriteOnly));
        cmux.write("#!/bin/sh\nexit 0\n");
        cmux.close();
        cmux.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(tools) + ":" + qgetenv("PATH"));
    }

    void init()
    {
        QmlWarnings::failTest();
        QDir(Paths::root()).removeRecursively();
        QDir(TestHome::path() + "/.config").removeRecursively();
        addWidget();
    }

    void eachControlWritesItsOwnSetting_data()
    {
        QTest::addColumn<Row>("row");
        for (const Row& row : table())
            QTest::addRow("%s: %s", qPrintable(row.page), qPrintable(row.label)) << row;
    }

    void eachControlWritesItsOwnSetting()
    {
        QFETCH(Row, row);
        QJsonObject start = row.start;
        start.insert("settingsPage", row.page);
        writeSettings(start);
        Window view;
        QVERIFY(view.root);
        QVERIFY(QTest::qWaitForWindowExposed(&view.window));
        QTRY_VERIFY(view.pane(row.page));
        Control control{};
        // Rows that wait on the keyring or the widget folder come in a moment after the page.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     for (const Control& c : controlsOn(view.pane(row.page)))
                                         if (c.label == row.label)
                                             control = c;
                                     return control.item != nullptr;
                                 }()),
                                 3000);
        const QJsonObject before = readSettings();

        QQuickItem* item = control.item;
        if (item->inherits("QQuickComboBox")) {
            QTest::mouseClick(&view.window, Qt::LeftButton, {}, centre(item));
            QTRY_VERIFY(item->property("popup").value<QObject*>()->property("opened").toBool());
            const int from = item->property("highlightedIndex").toInt();
            for (int i = from; i != control.choice; i += control.choice > from ? 1 : -1)
                QTest::keyClick(&view.window, control.choice > from ? Qt::Key_Down : Qt::Key_Up);
            QTest::keyClick(&view.window, Qt::Key_Return);
        } else if (item->inherits("QQuickTextInput")) {
            QTest::mouseClick(&view.window, Qt::LeftButton, {}, centre(item));
            QTRY_VERIFY(item->hasActiveFocus());
            for (const char key : {'k', '3', 'y'})
                QTest::keyClick(&view.window, key);
            QTest::keyClick(&view.window, Qt::Key_Return);
        } else if (item->inherits("QQuickSlider")) {
            QTest::mouseClick(&view.window, Qt::LeftButton, {},
                              item->mapToScene(QPointF(item->width() * 0.8, item->height() / 2)).toPoint());
        } else {
            QTest::mouseClick(&view.window, Qt::LeftButton, {}, centre(item));
        }

        if (row.key.isEmpty()) {
            const QString where = row.value.toString();
            if (where.startsWith("keyring:")) {
                const QString name = where.mid(8);
                QTRY_COMPARE(name == "cmux" ? view.secrets.cmux.value_or(QString()) : view.secrets.values.value(name), QString("k3y"));
            } else {
                QTRY_VERIFY2(QFile::exists(TestHome::path() + "/.config/" + where.mid(5)), qPrintable(where));
            }
            // A write to the settings file too would land within a moment: watch for it that long.
            (void)QTest::qWaitFor([&] { return !Defaults::changedKeys(before, readSettings()).isEmpty(); }, 100);
            QCOMPARE(Defaults::changedKeys(before, readSettings()), QStringList());
            return;
        }
        QTRY_VERIFY2(!Defaults::changedKeys(before, readSettings()).isEmpty(), "no setting changed");
        // A second write, to another key, would land within a moment: watch for it that long.
        (void)QTest::qWaitFor([&] { return Defaults::changedKeys(before, readSettings()).size() > 1; }, 100);
        const QJsonObject after = readSettings();
        QCOMPARE(Defaults::changedKeys(before, after), QStringList{row.key});
        QCOMPARE(after.value(row.key), row.value);
        QVERIFY(after.value(row.key) != before.value(row.key));
    }

    // A control found on a page but not in the table fails here: a new control is a new row.
    void everyControlHasARow()
    {
        QStringList wrong;
        for (const QString& page : pages) {
            writeSettings({{"settingsPage", page}});
            Window view;
            QVERIFY(view.root);
            QVERIFY(QTest::qWaitForWindowExposed(&view.window));
            QTRY_VERIFY(view.pane(page));
            QStringList rows;
            for (const Row& row : table())
                if (row.page == page)
                    rows << row.label;
            // The keyring's answers and the widget folder bring their rows a moment after the page:
            // wait until every row is there, or the limit, and then judge what the page shows.
            QStringList found;
            (void)QTest::qWaitFor(
                [&] {
                    found.clear();
                    for (const Control& control : controlsOn(view.pane(page)))
                        found << control.label;
                    return std::all_of(rows.begin(), rows.end(), [&](const QString& label) { return found.contains(label); });
                },
                5000);
            for (const QString& label : std::as_const(found))
                if (!rows.contains(label))
                    wrong << page + ": “" + label + "” has no row";
            for (const QString& label : std::as_const(rows))
                if (!found.contains(label))
                    wrong << page + ": “" + label + "” is not on the page";
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("\n")));
    }
};

HALVANE_TEST_GUI_MAIN(TestEveryControl)
#include "tst_everycontrol.moc"
