#include "Custom/CustomWidget.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetEditing.h"
#include "Platform/Apps/DesktopApps.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>

// Opening a widget in the user's editor (with fake desktop files that record their arguments)
// and removing it after the question.
class WidgetEditingTest : public QObject {
    Q_OBJECT

    QString home() const { return TestHome::path(); }
    QString launched() const { return home() + QStringLiteral("/launched.txt"); }
    QString applications() const { return home() + QStringLiteral("/.local/share/applications"); }

    // Creates missing parent folders and replaces any earlier content. Empty permissions leave the
    // mode the system gave the new file. A failed QVERIFY in here only returns from this helper,
    // so the calling test carries on.
    static void write(const QString& path, const QByteArray& text, QFile::Permissions permissions = {})
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        if (permissions)
            file.setPermissions(permissions);
    }

    // A desktop application that appends its name and arguments to launched.txt.
    void installFakeApp(const QString& id, const QString& mime = {})
    {
        const QString recorder = home() + QStringLiteral("/record.sh");
        // 0x7700 sets read, write and execute for the owner, without which the desktop entry could
        // not run the script. Appending keeps every launch visible, so an unexpected second one
        // would break the exact comparisons.
        write(recorder, "#!/bin/sh\necho \"$@\" >> \"$HOME/launched.txt\"\n", QFile::Permissions(0x7700));
        // The id is passed as a fixed first argument and %F expands to the opened paths, so
        // opening /a/run.sh with fake-text.desktop logs "fake-text.desktop /a/run.sh".
        QByteArray desktop = "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + recorder.toUtf8()
            + " " + id.toUtf8() + " %F\n";
        if (!mime.isEmpty())
            desktop += "MimeType=" + mime.toUtf8() + ";\n";
        write(applications() + QLatin1Char('/') + id, desktop);
    }

    QString readLaunched()
    {
        QFile file(launched());
        // A log that does not exist yet reads as empty, which lets the QTRY_ checks keep polling
        // until the launched process has written it.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).trimmed();
    }

    // The manifest is filled in by hand, not parsed, so its title and entry must be kept in step
    // with the widget.json written here, which is there for code that reads the folder. Repeating
    // an id overwrites the same files.
    std::unique_ptr<CustomWidget> makeWidget(const QString& id)
    {
        const QString dir = Paths::widgets() + QLatin1Char('/') + id;
        write(dir + QStringLiteral("/widget.json"), R"({"title": "Weather", "entry": "run.sh"})");
        // Run, this script would leave a mark: opening it must never run it.
        write(dir + QStringLiteral("/run.sh"), "#!/bin/sh\ntouch \"$HOME/executed\"\necho hi\n", QFile::Permissions(0x7700));
        WidgetManifest manifest;
        manifest.title = QStringLiteral("Weather");
        manifest.entry = QStringLiteral("run.sh");
        return std::make_unique<CustomWidget>(Defaults::shared(), id, dir, manifest, QDateTime::currentDateTimeUtc());
    }

private slots:
    void initTestCase()
    {
        // Only the test's own applications and defaults count.
        QDir().mkpath(home() + QStringLiteral("/empty"));
        // The variables name an existing empty folder because, under the XDG rules, unset or empty
        // ones fall back to the system folders, and editors installed on the machine could then
        // change the results.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(home() + QStringLiteral("/empty")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home() + QStringLiteral("/empty")));
    }

    void withoutAnEditorTheEntryOpensAsPlainText()
    {
        installFakeApp(QStringLiteral("fake-text.desktop"), QStringLiteral("text/plain"));
        write(home() + QStringLiteral("/.config/mimeapps.list"), "[Default Applications]\ntext/plain=fake-text.desktop\n");
        // Confirms the association is picked up first, so that a later failure points at the
        // opening and not at this setup.
        QCOMPARE(DesktopApps::defaultFor(QStringLiteral("text/plain")), QStringLiteral("fake-text.desktop"));

        const auto widget = makeWidget(QStringLiteral("weather"));
        WidgetEditing::openInEditor(*widget);
        // The launch is a separate process, so the result is polled for. The fallback receives the
        // entry file, not the folder.
        QTRY_COMPARE(readLaunched(), QStringLiteral("fake-text.desktop ") + widget->dir() + QStringLiteral("/run.sh"));
        QVERIFY(!QFile::exists(home() + QStringLiteral("/executed")));
    }

    void theFirstInstalledEditorGetsTheFolder()
    {
        // The log still holds the previous test's line, and the recorder only appends.
        QFile::remove(launched());
        installFakeApp(QStringLiteral("code.desktop"));
        installFakeApp(QStringLiteral("cursor.desktop"));
        // Both entries must be visible before opening, or the choice between them would not be
        // tested.
        QTRY_VERIFY(DesktopApps::isInstalled(QStringLiteral("code.desktop")) && DesktopApps::isInstalled(QStringLiteral("cursor.desktop")));

        const auto widget = makeWidget(QStringLiteral("weather"));
        WidgetEditing::openInEditor(*widget);
        // cursor.desktop wins although code.desktop was installed before it, so "first" means an
        // order of preference, not of installation. The argument is the folder alone, without the
        // entry file.
        QTRY_COMPARE(readLaunched(), QStringLiteral("cursor.desktop ") + widget->dir());
    }

    void unknownDesktopIdsAreNotInstalled()
    {
        QVERIFY(!DesktopApps::isInstalled(QStringLiteral("no-such-editor.desktop")));
        // Joined to the applications folder, this path leads to the code.desktop installed by the
        // previous test, so it must be refused for its form, not for a missing file.
        QVERIFY(!DesktopApps::isInstalled(QStringLiteral("../applications/code.desktop")));
        QVERIFY(!DesktopApps::open(QStringLiteral("no-such-editor.desktop"), {home()}));
    }

    void removalTexts()
    {
        QCOMPARE(WidgetEditing::removalQuestion(QStringLiteral("Weather")), QStringLiteral("Remove “Weather”?"));
        // The home prefix is shortened to a tilde: /home/ann/.halvane/widgets/weather becomes
        // ~/.halvane/widgets/weather.
        QCOMPARE(WidgetEditing::removalDetail(QStringLiteral("/home/ann/.halvane/widgets/weather"), QStringLiteral("/home/ann")),
                 QStringLiteral("Its folder (~/.halvane/widgets/weather) moves to the Trash. You can put it back from there."));
    }

    void removeAsksFirst()
    {
        CustomWidgetStore store{Defaults::shared()};
        const auto widget = makeWidget(QStringLiteral("doomed"));
        // The state folder is created up front so that its absence after the removal proves
        // something.
        QDir().mkpath(Paths::widgetState() + QStringLiteral("/doomed"));
        // The scan has to follow makeWidget, since the store is expected to find the folder on
        // disk. The test's own widget object is separate from the store's.
        store.scan();
        QVERIFY(store.widget(QStringLiteral("doomed")));

        // Without the running application nothing happens.
        WidgetEditing::remove(*widget, store, nullptr);
        QVERIFY(QFileInfo::exists(widget->dir()));

        struct Ui : WidgetEditing::RemovalUi {
            int collapsed = 0;
            bool answer = false;
            QStringList asked, alerts;
            void collapse() override { ++collapsed; }
            bool confirm(const QString& q, const QString& d) override
            {
                // Each question adds two entries, so indexes 0 and 1 stay the first question and
                // its detail even after later calls.
                asked << q << d;
                return answer;
            }
            void alert(const QString& message) override { alerts << message; }
        } ui;
        // These are references into ui, so setting answer below changes what confirm returns.
        int& collapsed = ui.collapsed;
        bool& answer = ui.answer;
        QStringList& asked = ui.asked;
        QStringList& alerts = ui.alerts;
        // With answer still false, the interface collapses and the question is asked, but folder
        // and store entry must both survive.
        WidgetEditing::remove(*widget, store, &ui);
        QCOMPARE(collapsed, 1);
        QCOMPARE(asked.value(0), QStringLiteral("Remove “Weather”?"));
        QVERIFY(asked.value(1).startsWith(QStringLiteral("Its folder (~/.halvane/widgets/doomed)")));
        QVERIFY(QFileInfo::exists(widget->dir()));
        QVERIFY(store.widget(QStringLiteral("doomed")));

        answer = true;
        WidgetEditing::remove(*widget, store, &ui);
        QVERIFY(!QFileInfo::exists(widget->dir()));
        QVERIFY(!QFileInfo::exists(Paths::widgetState() + QStringLiteral("/doomed")));
        QVERIFY(!store.widget(QStringLiteral("doomed")));
        QVERIFY(alerts.isEmpty());

        // A second removal of the same folder fails and says why.
        WidgetEditing::remove(*widget, store, &ui);
        // The test still owns its widget object, so it can be passed again after its folder is
        // gone. Comparing the whole list also proves there was exactly one alert, as it was empty
        // before this call.
        QCOMPARE(alerts, QStringList{QStringLiteral("No widget named doomed.")});
    }
};

HALVANE_TEST_MAIN(WidgetEditingTest)
#include "tst_widgetediting.moc"
