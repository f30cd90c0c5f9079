// The command bar inside the application: it lists the running application's stores only, and
// its fixed actions reach the delegate through the app actions.

#include "QmlWarnings.h"
#include "App/AppCommandHost.h"
#include "App/AppDelegate.h"
#include "App/UpdateController.h"
#include "Command/CommandStore.h"
#include "Notch/AppActions.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "TestHome.h"

class TestAppCommandBar : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    void unlaunchedDelegateListsNothing()
    {
        AppDelegate app;
        app.store<CommandStore>().setQuery("settings");
        QCOMPARE(app.store<CommandStore>().count(), 0);
    }

    // "Check for updates" flashes the sentence the tray's entry flashes, through a bar handed the
    // delegate's model and app actions as the delegate hands its own.
    void updatesFlashTheTraysSentence()
    {
        AppDelegate app;
        connect(&app.store<AppActions>(), &AppActions::triggered, &app,
                [&](AppActions::AppAction action, const QString& key) { app.perform(action, key); });
        AppCommandHost::Parts parts;
        parts.model = &app.store<NotchModel>();
        parts.actions = &app.store<AppActions>();
        AppCommandHost host(parts);
        CommandStore bar(Defaults::shared(), [&]() -> CommandHost* { return &host; });
        bar.open("check for updates");
        QCOMPARE(bar.results().value(0).title, QString("Check for updates"));
        bar.runSelected();
        const auto flash = app.store<NotchModel>().flashMessage();
        QVERIFY(flash);
        QCOMPARE(flash->detail, app.store<UpdateController>().checkForUpdates());
    }
};

HALVANE_TEST_GUI_MAIN(TestAppCommandBar)
#include "tst_appcommandbar.moc"
