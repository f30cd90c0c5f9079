// The panes' keyring through a real Secret Service (scripts/with-keyring starts gnome-keyring in
// a private D-Bus session); without one the cases skip.

#include "Platform/Secrets/Keychain.h"
#include "Settings/PaneSecrets.h"
#include "TestHome.h"

// Saves, replaces and removes a widget key and the cmux password in the running keyring, reading
// each change back through the shared PaneSecrets. init runs before each case and skips it unless
// the environment says a keyring is ready. The widget key's name carries the process id, so two
// runs at once work on different entries.
class TestPaneSecrets : public QObject {
    Q_OBJECT

    const QString name = QStringLiteral("HALVANE_PANE_%1_KEY").arg(QCoreApplication::applicationPid());

    static bool keyring() { return qgetenv("HALVANE_KEYRING_READY") == "1"; }

private slots:
    void init()
    {
        if (!keyring())
            HALVANE_CANT_RUN("No Secret Service: run the tests through scripts/with-keyring.");
    }

    void widgetKeyRoundTrip()
    {
        PaneSecrets& secrets = PaneSecrets::keyring();
        QVERIFY(!secrets.widgetKeySet(name));
        QVERIFY(secrets.saveWidgetKey(name, "first"));
        QVERIFY(secrets.widgetKeySet(name));
        QVERIFY(secrets.saveWidgetKey(name, "second"));
        QVERIFY(secrets.widgetKeySet(name));
        QVERIFY(secrets.removeWidgetKey(name));
        QVERIFY(!secrets.widgetKeySet(name));
        // Nothing left to remove still counts as removed.
        QVERIFY(secrets.removeWidgetKey(name));
    }

    void cmuxPasswordRoundTrip()
    {
        PaneSecrets& secrets = PaneSecrets::keyring();
        // The cmux password has one fixed name, so a value already there is read first and put
        // back at the end. The trailing space in the test password shows it is stored untrimmed.
        const std::optional<QString> before = secrets.cmuxPassword();
        QVERIFY(secrets.setCmuxPassword("pass word "));
        QCOMPARE(secrets.cmuxPassword(), std::optional<QString>("pass word "));
        QVERIFY(secrets.setCmuxPassword(QString()));
        QCOMPARE(secrets.cmuxPassword(), std::nullopt);
        if (before)
            Keychain::set(QStringLiteral("cmux-socket-password"), before);
    }
};

HALVANE_TEST_MAIN(TestPaneSecrets)
#include "tst_panesecrets.moc"
