// The command bar inside the application: it lists the shared delegate's stores only, and its
// fixed actions reach the delegate through the app actions.

#include "App/AppDelegate.h"
#include "App/UpdateController.h"
#include "Command/CommandStore.h"
#include "Notch/AppActions.h"
#include "Notch/NotchModel.h"
#include "TestHome.h"

class TestAppCommandBar : public QObject {
    Q_OBJECT

private slots:
    void unsharedDelegateListsNothing()
    {
        AppDelegate app;
        QVERIFY(!AppDelegate::shared());
        app.command().setQuery("settings");
        QCOMPARE(app.command().count(), 0);
    }

    // "Check for updates" flashes the sentence the tray's entry flashes.
    void updatesFlashTheTraysSentence()
    {
        AppDelegate app;
        app.shareUnlaunched();
        QCOMPARE(AppDelegate::shared(), &app);
        connect(&app.actions(), &AppActions::triggered, &app,
                [&](AppActions::AppAction action, const QString& key) { app.perform(action, key); });
        app.command().open("check for updates");
        QCOMPARE(app.command().results().value(0).title, QString("Check for updates"));
        app.command().runSelected();
        const auto flash = app.model().flashMessage();
        QVERIFY(flash);
        QCOMPARE(flash->detail, app.updates().checkForUpdates());
    }

    void sharingEndsWithTheDelegate()
    {
        {
            AppDelegate app;
            app.shareUnlaunched();
        }
        QVERIFY(!AppDelegate::shared());
    }
};

HALVANE_TEST_GUI_MAIN(TestAppCommandBar)
#include "tst_appcommandbar.moc"
