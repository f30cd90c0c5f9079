/*
 * Tests how the names of widget secrets become labels and field kinds, and how their values are
 * saved, replaced, found missing and removed. The label and field tests are plain tables and need
 * no service. The saving tests write real items, so they first ask keyring() whether a Secret
 * Service is ready. They build their item names with name(), which keeps them apart from other
 * items, and cleanupTestCase() removes whatever a test left behind, also after a failure.
 */
#include "Custom/CommandRunner.h"
#include "Custom/WidgetSecrets.h"
#include "Platform/Secrets/SecretStore.h"
#include "TestHome.h"

#include <QProcess>

// Widget secrets: the labels and field kinds of the card, and the saves through a real Secret
// Service (scripts/with-keyring starts gnome-keyring in a private D-Bus session).
class WidgetSecretsTest : public QObject {
    Q_OBJECT

    const QString prefix = QStringLiteral("HALVANE_WS_%1_").arg(QCoreApplication::applicationPid());
    // The process id in the prefix keeps test runs side by side from touching each other's items:
    // process 4711 uses HALVANE_WS_4711_TOKEN.
    QString name(const char* word) const { return prefix + QLatin1String(word); }

    // Only the exact value "1" counts; an unset variable reads as empty and means no keyring.
    bool keyring() const { return qgetenv("HALVANE_KEYRING_READY") == "1"; }

    // How many items the keyring holds for a name, as secret-tool sees them.
    int itemCount(const QString& account)
    {
        // The search must ask for all matches, or a duplicate item would stay unseen.
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("service"), QStringLiteral("halvane"), QStringLiteral("account"), account});
        tool.waitForFinished();
        // Both output streams are joined, so an attribute line counts whichever stream it is
        // printed on. Each item found prints its account once, which makes the number of those
        // lines the number of items.
        return int(QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError())
                       .count(QStringLiteral("attribute.account = ")));
    }

private slots:
    // Runs once after the last test. Some of these names may never have been saved, which is fine,
    // since removing a name that isn't there succeeds.
    void cleanupTestCase()
    {
        if (!keyring())
            return;
        for (const char* word : {"TOKEN", "USER", "HOST", "KEY"})
            WidgetSecrets::remove(name(word));
    }

    // The first word is dropped when the widget's name begins with it, ignoring case: GIT matches
    // "github-stars" as GITHUB does. It is kept when nothing else would remain. Of the words left,
    // the first gets a capital, the others are lower case, and acronyms such as API or URL stay in
    // capitals.
    void label_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("label");
        QTest::newRow("acronym kept") << "OPENAI_API_KEY"
                                      << ""
                                      << "Openai API key";
        QTest::newRow("prefix word dropped") << "GITHUB_TOKEN"
                                             << "github-stars"
                                             << "Token";
        QTest::newRow("shorter prefix word") << "GIT_TOKEN"
                                             << "github-stars"
                                             << "Token";
        QTest::newRow("dash becomes underscore") << "HOME_ASSISTANT_URL"
                                                 << "home-assistant"
                                                 << "Assistant URL";
        QTest::newRow("single word kept") << "TOKEN"
                                          << "token"
                                          << "Token";
        QTest::newRow("only the first word dropped") << "HOME_ASSISTANT_TOKEN"
                                                     << "home-assistant-x"
                                                     << "Assistant token";
        QTest::newRow("unrelated widget") << "AWS_SSH_DNS_IP_ID"
                                          << "weather"
                                          << "AWS SSH DNS IP ID";
        QTest::newRow("underscores only") << "___"
                                          << ""
                                          << "";
        QTest::newRow("empty pieces dropped") << "__API__KEY_"
                                              << ""
                                              << "API key";
    }
    void label()
    {
        QFETCH(QString, name);
        QFETCH(QString, widget);
        // An empty widget column stands for "no widget given", which label() takes as nullopt.
        QTEST(WidgetSecrets::label(name, widget.isEmpty() ? std::nullopt : std::optional(widget)), "label");
    }

    // A plain field is one whose text may be shown while typing; names not recognised count as
    // secret.
    void plainFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        for (const char* n : {"GITHUB_USERNAME", "DB_USER", "ALERT_EMAIL", "SERVER_IP", "AWS_REGION", "ACCOUNT",
                              "GITHUB_ORG", "MQTT_HOST", "BASE_URL", "CLIENT_ID", "ID", "ZIP"})
            QTest::newRow(n) << QString::fromLatin1(n) << true;
        // These guard against loose matching: ANDROID ends in the letters ID without being that
        // word, IDS isn't ID, and the lower-case api_user isn't taken for a USER name.
        for (const char* n : {"API_KEY", "PASSWORD", "api_user", "PLAY_ANDROID", "SECRET_IDS", "TOKEN"})
            QTest::newRow(n) << QString::fromLatin1(n) << false;
    }
    void plainFields()
    {
        QFETCH(QString, name);
        QTEST(WidgetSecrets::isPlain(name), "plain");
    }

    // Three cases in one call: TOKEN has a value with blanks around it, USER has nothing but
    // blanks, and HOST has no entry in the map at all. Only TOKEN is stored, and the other two are
    // reported missing in the order of the list.
    void savesTrimmedValuesAndSkipsEmptyOnes()
    {
        if (!keyring())
            HALVANE_CANT_RUN("No Secret Service: run the tests through scripts/with-keyring.");
        const QStringList names = {name("TOKEN"), name("USER"), name("HOST")};
        const QMap<QString, QString> typed = {{names[0], QStringLiteral("  s3cret\n")},
                                              {names[1], QStringLiteral(" \t\n ")}};
        QVERIFY(WidgetSecrets::saveTyped(names, typed));
        QCOMPARE(CommandRunner::secret(names[0]), std::optional<QString>(QStringLiteral("s3cret")));
        QCOMPARE(WidgetSecrets::missing(names), (QStringList{names[1], names[2]}));

        // Saving with nothing typed writes nothing and still succeeds.
        QVERIFY(WidgetSecrets::saveTyped(names, {}));
        QCOMPARE(WidgetSecrets::missing(names), (QStringList{names[1], names[2]}));
    }

    // save() keeps the blanks around " second ", as trimming belongs to saveTyped(). The count of
    // one shows that the second save replaced the item and didn't add another under the same name.
    void savingTwiceKeepsOneItemWithTheNewerValue()
    {
        if (!keyring())
            HALVANE_CANT_RUN("No Secret Service: run the tests through scripts/with-keyring.");
        const QString key = name("KEY");
        QVERIFY(WidgetSecrets::save(key, QStringLiteral("first")));
        QVERIFY(WidgetSecrets::save(key, QStringLiteral(" second ")));
        QCOMPARE(SecretStore::lookup(QStringLiteral("halvane"), key), std::optional<QString>(QStringLiteral(" second ")));
        QCOMPARE(itemCount(key), 1);

        QVERIFY(WidgetSecrets::remove(key));
        QVERIFY(WidgetSecrets::remove(key)); // removing nothing is no error
        QCOMPARE(WidgetSecrets::missing({key}), QStringList{key});
    }

    // Saving an empty text succeeds, yet missing() still lists the name, so the presence of an
    // item alone isn't enough.
    void emptyValueCountsAsMissing()
    {
        if (!keyring())
            HALVANE_CANT_RUN("No Secret Service: run the tests through scripts/with-keyring.");
        const QString key = name("KEY");
        QVERIFY(WidgetSecrets::save(key, QString()));
        QCOMPARE(WidgetSecrets::missing({key}), QStringList{key});
        WidgetSecrets::remove(key);
    }
};

HALVANE_TEST_MAIN(WidgetSecretsTest)
#include "tst_widgetsecrets.moc"
