// Text that others wrote, printed by `brask` to a terminal: a note's title, a widget's output, its
// manifest's title and secrets, an argument quoted in an error. Its control characters show as
// their marks, as the app shows them, and never reach the terminal as they are (an escape sequence
// recolours the terminal or retitles its window, U+202E turns the line around). JSON for scripts
// keeps the text whole, each such character written as an escape of JSON.

#include "CLI/RunBinary.h"
#include "CLI/RunningAppFixture.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "TestHome.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Each character a terminal would act on in `text`, other than line breaks and tabs.
QString actedOn(const QString& text)
{
    QString found;
    for (const QChar c : text) {
        const bool layout = c == u'\n' || c == u'\t';
        if (!layout && (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format))
            found += QStringLiteral("U+%1 ").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return found;
}

void makeWidget(const QString& name, const QString& title, const QString& output, const QString& secret)
{
    const QString dir = Paths::widgets() + u'/' + name;
    QVERIFY(QDir().mkpath(dir));
    QJsonObject manifest{{"title", title}, {"entry", "run.sh"}, {"refresh", "1m"}};
    if (!secret.isEmpty()) // only listed here: a run would ask the keyring for it
        manifest.insert("secrets", QJsonArray{secret});
    QVERIFY(AtomicFile::write(dir + "/widget.json", QJsonDocument(manifest).toJson()));
    QByteArray script = "#!/bin/sh\nprintf '%s\\n' '" + output.toUtf8() + "'\nprintf '%s\\n' 'oops " + output.toUtf8() + "' >&2\n";
    if (output.isEmpty())
        script = "#!/bin/sh\nexit 0\n";
    QVERIFY(AtomicFile::write(dir + "/run.sh", script, 0755));
}

} // namespace

class TestBraskOutsideText : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        QDir(Paths::root()).removeRecursively();
        Paths::ensureDirectories();
    }

    void controlCharactersShowAsMarks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("hidden"); // the characters someone else wrote
        QTest::addColumn<QString>("shown"); // how they read on the terminal
        const QList<std::pair<const char*, std::pair<QString, QString>>> characters = {
            {"a colour", {"\x1b[31m", "⟨U+001B⟩[31m"}},
            {"a window title", {"\x1b]0;title\x07", "⟨U+001B⟩]0;title⟨U+0007⟩"}},
            {"right to left", {QString(QChar(0x202E)) + "gnp.exe", "⟨U+202E⟩gnp.exe"}},
            {"a C1 control", {QString(QChar(0x9B)) + "2J", "⟨U+009B⟩2J"}},
        };
        const char* commands[] = {"later add", "later list", "run", "run, failing", "validate", "list",
                                  "remind --dry-run", "unknown command", "push --icon", "a widget that isn't there"};
        for (const char* command : commands) {
            for (const auto& [name, texts] : characters)
                QTest::addRow("%s, %s", command, name) << command << texts.first << texts.second;
        }
    }

    void controlCharactersShowAsMarks()
    {
        QFETCH(QString, command);
        QFETCH(QString, hidden);
        QFETCH(QString, shown);
        const QString text = "note " + hidden + " end";
        QStringList words;
        if (command == "later add") {
            words = {"later", "add", text};
        } else if (command == "later list") {
            QCOMPARE(runBinary({"brask", "later", "add", text}, TestHome::path()).status, 0);
            words = {"later", "list"};
        } else if (command.startsWith("run") || command == "validate" || command == "list") {
            makeWidget("w", "Title " + hidden, command == "run, failing" ? QString() : text,
                       command == "list" ? "KEY" + hidden : QString());
            if (command == "run, failing") // a script that fails quotes its error output
                QVERIFY(AtomicFile::write(Paths::widgets() + "/w/run.sh", "#!/bin/sh\necho '" + text.toUtf8() + "' >&2\nexit 3\n", 0755));
            words = command == "list" ? QStringList{"list"} : QStringList{command.section(',', 0, 0), "w"};
        } else if (command == "remind --dry-run") {
            words = {"remind", text, "--dry-run"};
        } else if (command == "unknown command") {
            words = {text};
        } else if (command == "push --icon") {
            // The app must seem to run for the icon to be looked at.
            RunningAppFixture::pretendRunning();
            words = {"push", "--id", "x", "--text", "t", "--icon", text};
        } else {
            words = {"run", "./" + text};
        }
        const BinaryRun run = runBinary(QStringList{"brask"} + words, TestHome::path());
        const QString out = QString::fromUtf8(run.out) + QString::fromUtf8(run.err);
        QVERIFY2(actedOn(out).isEmpty(), qPrintable(actedOn(out) + "in: " + out));
        QVERIFY2(out.contains(shown), qPrintable(out));
    }

    // Scripts read the JSON back into the very text; a terminal shows the escapes.
    void jsonKeepsTheTextWhole()
    {
        const QString text = QStringLiteral("a \x1b]0;t\x07 b ") + QChar(0x202E) + QChar(0x9B) + "c";
        QCOMPARE(runBinary({"brask", "later", "add", text}, TestHome::path()).status, 0);
        const BinaryRun run = runBinary({"brask", "later", "list", "--json"}, TestHome::path());
        QCOMPARE(run.status, 0);
        const QString out = QString::fromUtf8(run.out);
        QVERIFY2(actedOn(out).isEmpty(), qPrintable(out));
        QVERIFY2(out.contains("\\u202e") && out.contains("\\u001b"), qPrintable(out));
        const QJsonArray listed = QJsonDocument::fromJson(run.out).array();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first()["title"].toString(), text);
    }
};

HALVANE_TEST_MAIN(TestBraskOutsideText)
#include "tst_brask_outsidetext.moc"
