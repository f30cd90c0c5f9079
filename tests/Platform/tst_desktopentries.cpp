#include "TestHome.h"

#include "Platform/Apps/DesktopEntries.h"
#include "Support/AtomicFile.h"

// Entries read from the user's applications folder, as the app finds them by id.
class TestDesktopEntries : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Only the test's own folder: the machine's entries don't matter here.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(TestHome::path() + "/no-system"));
    }

    void execWords_data()
    {
        QTest::addColumn<QByteArray>("exec"); // as the file holds it
        QTest::addColumn<QStringList>("words");
        // Debian's emacsclient entry: the shell script is one word, its \" and \$ for the shell.
        QTest::newRow("shell script in quotes")
            << QByteArray(R"(sh -c "if [ -n \\"\\$*\\" ]; then exec emacsclient --alternate-editor= --display=\\"\\$DISPLAY\\" \\"\\$@\\"; else exec emacsclient --alternate-editor= --create-frame; fi" sh %F)")
            << QStringList{"sh", "-c",
                           R"(if [ -n "$*" ]; then exec emacsclient --alternate-editor= --display="$DISPLAY" "$@"; else exec emacsclient --alternate-editor= --create-frame; fi)",
                           "sh", "%F"};
        QTest::newRow("quoted program and arguments")
            << QByteArray(R"("/opt/Photo Tools/bin/photos" --title "Holiday \\"23\\"" --root "C:\\\\Photos" --price "\\$5" "%U")")
            << QStringList{"/opt/Photo Tools/bin/photos", "--title", "Holiday \"23\"", "--root", "C:\\Photos",
                           "--price", "$5", "%U"};
        QTest::newRow("string escapes") << QByteArray(R"(app\sone --sep "a\tb")")
                                        << QStringList{"app", "one", "--sep", "a\tb"};
    }

    void execWords()
    {
        QFETCH(QByteArray, exec);
        QFETCH(QStringList, words);
        // Each row in a folder of its own: a new folder is a change the index always sees.
        static int row = 0;
        const QString sub = QStringLiteral("row%1").arg(++row);
        const QString folder = TestHome::path() + "/.local/share/applications/" + sub;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(AtomicFile::write(folder + "/entry.desktop",
                                  "[Desktop Entry]\nType=Application\nName=Entry\nExec=" + exec + "\n"));
        const auto entry = DesktopEntries::find(sub + "-entry");
        QVERIFY(entry);
        QCOMPARE(entry->exec, words);
    }
};

HALVANE_TEST_MAIN(TestDesktopEntries)
#include "tst_desktopentries.moc"
