/*
 * Runs SecretStore and Keychain against a live keyring and checks what they did from a second
 * side, the secret-tool program, so that a mistake shared by storing and looking up can't hide
 * itself. The slots share one keyring and run in the order they are declared: the case that locks
 * it has to unlock it for the case that follows, and the case that abandons lookups has to stay
 * last. The process id in the service name keeps the items of two runs apart.
 */
#include "Platform/Secrets/Keychain.h"
#include "Platform/Secrets/SecretStore.h"
#include "TestHome.h"

#include <QDBusArgument>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

// The Secret Service's secret structure (session, parameters, value, content type), needed to
// unlock the test keyring again through gnome-keyring's own interface.
struct DBusSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};
// Needed to pack the structure into a QVariant, the form in which QDBusInterface::call takes its
// arguments.
Q_DECLARE_METATYPE(DBusSecret)

QDBusArgument& operator<<(QDBusArgument& arg, const DBusSecret& s)
{
    // The begin and end calls make the four fields one D-Bus structure, (oayays); without them
    // they would go out as four separate arguments. The order of the fields is part of the format.
    arg.beginStructure();
    arg << s.session << s.parameters << s.value << s.contentType;
    arg.endStructure();
    return arg;
}
// The tests only send this structure, but qDBusRegisterMetaType needs both operators. The fields
// are read in the order they are written.
const QDBusArgument& operator>>(const QDBusArgument& arg, DBusSecret& s)
{
    arg.beginStructure();
    arg >> s.session >> s.parameters >> s.value >> s.contentType;
    arg.endStructure();
    return arg;
}

// These tests talk to a real Secret Service: scripts/with-keyring starts gnome-keyring in a
// private D-Bus session and sets HALVANE_KEYRING_READY. Items use a service name of their own.
class TestSecretStore : public QObject {
    Q_OBJECT

    const QString service = QStringLiteral("halvane-test-%1").arg(QCoreApplication::applicationPid());

    // Returns standard output alone: the exit code and error text are dropped, so a lookup that
    // finds nothing shows up as an empty array. Closing the write channel gives the tool its end
    // of input, without which "store" would go on waiting for the rest of the secret.
    static QByteArray secretTool(const QStringList& args, const QByteArray& input = {})
    {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"), args);
        tool.write(input);
        tool.closeWriteChannel();
        tool.waitForFinished(10'000);
        return tool.readAllStandardOutput();
    }

private slots:
    void initTestCase()
    {
        if (qgetenv("HALVANE_KEYRING_READY") != "1")
            HALVANE_CANT_RUN("No Secret Service for the tests: run them through scripts/test (gnome-keyring in a "
                             "private D-Bus session) to include the keyring tests.");
        // A failure and not a skip: secretTool() would return an empty array for a program that
        // can't start, which reads like "no such item".
        QVERIFY2(!QStandardPaths::findExecutable("secret-tool").isEmpty(), "secret-tool (libsecret-tools) is missing");
    }

    void storedValueIsSeenBySecretTool()
    {
        QVERIFY(SecretStore::store(service, "TOKEN", QStringLiteral("sécret ✓")).has_value());
        QCOMPARE(SecretStore::lookup(service, "TOKEN"), QStringLiteral("sécret ✓"));
        QCOMPARE(QString::fromUtf8(secretTool({"lookup", "service", service, "account", "TOKEN"})),
                 QStringLiteral("sécret ✓"));
        QCOMPARE(SecretStore::lookup(service, "OTHER"), std::nullopt);
        // The same account under another service: both attributes have to match.
        QCOMPARE(SecretStore::lookup(service + "-x", "TOKEN"), std::nullopt);

        // Written by the tool because SecretStore::store takes text; the bytes 0xff and 0xfe never
        // occur in UTF-8.
        secretTool({"store", "--label=binary", "service", service, "account", "BINARY"}, "\xff\xfe");
        QCOMPARE(SecretStore::lookup(service, "BINARY"), std::nullopt); // not UTF-8: not set
    }

    void storingAgainReplacesTheItem()
    {
        QVERIFY(SecretStore::store(service, "TWICE", "one").has_value());
        QVERIFY(SecretStore::store(service, "TWICE", "two").has_value());
        QCOMPARE(SecretStore::lookup(service, "TWICE"), QStringLiteral("two"));
        // The search prints a "secret = " line for each match, so a count of 2 would mean the
        // second store added an item beside the first.
        QCOMPARE(secretTool({"search", "--all", "service", service, "account", "TWICE"}).count("secret = "), 1);
    }

    void itemWrittenBySecretToolIsReplacedNotShadowed()
    {
        // Starts from an item SecretStore didn't create, carrying the attributes given on this
        // command line. Storing has to find it by them and overwrite it; otherwise two items would
        // answer to the same service and account.
        secretTool({"store", "--label=by hand", "service", service, "account", "HAND"}, "typed");
        QCOMPARE(SecretStore::lookup(service, "HAND"), QStringLiteral("typed"));
        QVERIFY(SecretStore::store(service, "HAND", "stored").has_value());
        const QByteArray found = secretTool({"search", "--all", "service", service, "account", "HAND"});
        QCOMPARE(found.count("secret = "), 1);
        QVERIFY(found.contains("secret = stored"));
    }

    void removeClearsAndToleratesMissingItems()
    {
        QVERIFY(SecretStore::store(service, "GONE", "x").has_value());
        const auto removed = SecretStore::remove(service, "GONE");
        // Two answers in one: the outer says the call worked, the inner whether an item was
        // deleted. The second removal below succeeds too, but with false inside.
        QVERIFY(removed && *removed);
        QCOMPARE(SecretStore::lookup(service, "GONE"), std::nullopt);
        const auto again = SecretStore::remove(service, "GONE");
        QVERIFY(again && !*again);
    }

    void keychainSetReplacesAndEmptyRemoves_data()
    {
        QTest::addColumn<std::optional<QString>>("clearWith");
        QTest::newRow("empty value") << std::optional<QString>(QString());
        QTest::newRow("missing value") << std::optional<QString>();
    }
    void keychainSetReplacesAndEmptyRemoves()
    {
        QFETCH(std::optional<QString>, clearWith);
        // Keychain uses its own service name and not this test's, so here the process id goes into
        // the account.
        const QString account = QStringLiteral("halvane-test-account-%1").arg(QCoreApplication::applicationPid());
        QVERIFY(Keychain::set(account, QStringLiteral("first")));
        QVERIFY(Keychain::set(account, QStringLiteral("second")));
        QCOMPARE(Keychain::get(account), QStringLiteral("second"));
        QCOMPARE(QString::fromUtf8(secretTool({"lookup", "service", Keychain::service(), "account", account})),
                 QStringLiteral("second"));
        QVERIFY(Keychain::set(account, clearWith));
        QCOMPARE(Keychain::get(account), std::nullopt);
    }

    // A locked keyring reads as "not set" at once (no
    // unlock prompt from a lookup), and a write that can't happen keeps the old value.
    void lockedKeyringReadsAsNotSetAndKeepsOldValue()
    {
        QVERIFY(Keychain::set("halvane-test-locked", QStringLiteral("old")));
        QDBusInterface secrets("org.freedesktop.secrets", "/org/freedesktop/secrets",
                               "org.freedesktop.Secret.Service");
        const QDBusReply<QDBusObjectPath> alias = secrets.call("ReadAlias", "default");
        QVERIFY(alias.isValid());
        // Lock takes a list of object paths, so the one collection behind the default alias is
        // wrapped in a list.
        const QDBusMessage locked = secrets.call("Lock", QVariant::fromValue(QList<QDBusObjectPath>{alias.value()}));
        QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));

        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Keychain::get("halvane-test-locked"), std::nullopt);
        // An upper bound that a lookup waiting for somebody to answer a prompt would run past.
        QVERIFY(timer.elapsed() < 5000);

        QVERIFY(!Keychain::set("halvane-test-locked", QStringLiteral("new")));

        qDBusRegisterMetaType<DBusSecret>();
        const QDBusMessage session = secrets.call("OpenSession", "plain", QVariant::fromValue(QDBusVariant(QString())));
        QVERIFY2(session.type() == QDBusMessage::ReplyMessage, qPrintable(session.errorMessage()));
        // The reply to OpenSession holds the negotiation output first and the session path second,
        // hence at(1). The value has to be the password the keyring was created with.
        const DBusSecret master{session.arguments().at(1).value<QDBusObjectPath>(), {}, "halvane-test", "text/plain"};
        QDBusInterface keyring("org.freedesktop.secrets", "/org/freedesktop/secrets",
                               "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface");
        // Unlocks without a prompt, which nobody could answer in a test run. The case after this
        // one stores items again and needs the keyring open.
        const QDBusMessage unlocked = keyring.call("UnlockWithMasterPassword",
                                                   QVariant::fromValue(alias.value()), QVariant::fromValue(master));
        QVERIFY2(unlocked.type() == QDBusMessage::ReplyMessage, qPrintable(unlocked.errorMessage()));
        // Reading the old value now shows both that locking lost nothing and that the refused
        // write left no trace.
        QCOMPARE(Keychain::get("halvane-test-locked"), QStringLiteral("old"));
        // Removed here because cleanupTestCase clears only items under this test's own service
        // name.
        Keychain::set("halvane-test-locked", std::nullopt);
    }

    // Once lookups are abandoned (the app quitting) every read is "not set" though the item is
    // there, while writes and removals still reach the keyring. It abandons them for the rest of
    // the process, so it runs last.
    void abandonedLookupsLeaveWritesWhole()
    {
        QVERIFY(SecretStore::store(service, "QUITTING", "kept").has_value());
        SecretStore::abandonLookups();
        QCOMPARE(SecretStore::lookup(service, "QUITTING"), std::nullopt);

        QVERIFY(SecretStore::store(service, "QUITTING", "written after").has_value());
        // Asked through secret-tool, since lookups in this process no longer answer.
        QCOMPARE(secretTool({"lookup", "service", service, "account", "QUITTING"}), QByteArray("written after"));
        QCOMPARE(SecretStore::remove(service, "QUITTING"), true);
        QCOMPARE(secretTool({"lookup", "service", service, "account", "QUITTING"}), QByteArray());
    }

    void cleanupTestCase()
    {
        // cleanupTestCase runs even when initTestCase gave up, so the condition is checked again
        // before the keyring is touched.
        if (qgetenv("HALVANE_KEYRING_READY") != "1")
            return;
        // Accounts a case has already removed, or never stored, do no harm: removing a missing
        // item is no error.
        for (const char* account : {"TOKEN", "TWICE", "HAND", "GONE", "BINARY", "QUITTING"})
            SecretStore::remove(service, account);
    }
};

HALVANE_TEST_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
