/*
 * Pins down how command words are sorted into positional words, options with values and bare
 * flags, how `flag` reads a yes-or-no option, and how `resolve` turns the first positional word
 * into a widget folder. The tests are tables: each row gives the words and the exact result
 * expected. Parsing comes first in all of them, so a word taken as an option's value is missing
 * from what `resolve` gets to see.
 */
#include "CLI/BraskCLI.h"
#include "Support/Paths.h"
#include "TestHome.h"

using BraskCLI::Args;
using Options = QMap<QString, QString>;
using Flags = QSet<QString>;

class TestBraskArgs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("positional");
        QTest::addColumn<Options>("options");
        QTest::addColumn<Flags>("flags");

        QTest::newRow("empty") << QStringList{} << QStringList{} << Options{} << Flags{};
        // An option takes the next word as its value whenever that word doesn't start with two
        // dashes. `--json widget` therefore leaves no positional word, and a caller who wants both
        // must write the flag last.
        QTest::newRow("value taken greedily")
            << QStringList{"--json", "widget"} << QStringList{} << Options{{"json", "widget"}} << Flags{};
        QTest::newRow("flag at the end")
            << QStringList{"widget", "--json"} << QStringList{"widget"} << Options{} << Flags{"json"};
        QTest::newRow("flag before another option")
            << QStringList{"--force", "--title", "T"} << QStringList{} << Options{{"title", "T"}} << Flags{"force"};
        QTest::newRow("equals value") << QStringList{"--json=true"} << QStringList{} << Options{{"json", "true"}} << Flags{};
        QTest::newRow("split at first equals")
            << QStringList{"--title=A=B"} << QStringList{} << Options{{"title", "A=B"}} << Flags{};
        // An equals sign makes it an option even with nothing after it: the value is an empty
        // string, and the name doesn't land among the flags.
        QTest::newRow("empty value") << QStringList{"--title="} << QStringList{} << Options{{"title", ""}} << Flags{};
        QTest::newRow("last occurrence wins")
            << QStringList{"--tag", "a", "--tag", "b"} << QStringList{} << Options{{"tag", "b"}} << Flags{};
        // A single dash doesn't start an option, so -5 can be a value here and a positional word
        // in the next row.
        QTest::newRow("negative number is a value")
            << QStringList{"--ttl", "-5"} << QStringList{} << Options{{"ttl", "-5"}} << Flags{};
        QTest::newRow("single dash words are positional")
            << QStringList{"-h", "-5", "-"} << QStringList{"-h", "-5", "-"} << Options{} << Flags{};
        // Taking the two dashes off leaves an empty name, which is then treated like any other: an
        // option if a word follows, a flag if none does.
        QTest::newRow("lone double dash takes a word")
            << QStringList{"--", "word"} << QStringList{} << Options{{"", "word"}} << Flags{};
        QTest::newRow("lone double dash at the end")
            << QStringList{"a", "--"} << QStringList{"a"} << Options{} << Flags{""};
        QTest::newRow("order of positional kept")
            << QStringList{"b", "--x", "1", "a"} << QStringList{"b", "a"} << Options{{"x", "1"}} << Flags{};
    }

    void parse()
    {
        QFETCH(QStringList, words);
        const Args args(words);
        QTEST(args.positional, "positional");
        QTEST(args.options, "options");
        QTEST(args.flags, "flags");
    }

    void flag_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("json");

        QTest::newRow("bare flag") << QStringList{"--json"} << true;
        QTest::newRow("value true") << QStringList{"--json=true"} << true;
        // Apart from the bare flag, only the value `true` is seen to count as set; `yes` doesn't,
        // and neither does a following word that was swallowed as the value.
        QTest::newRow("value yes") << QStringList{"--json=yes"} << false;
        QTest::newRow("swallowed word") << QStringList{"--json", "extra"} << false;
        QTest::newRow("absent") << QStringList{"json"} << false;
    }

    void flag()
    {
        QFETCH(QStringList, words);
        QTEST(Args(words).flag(QStringLiteral("json")), "json");
    }

    void resolve_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("folder");

        const QString widgets = Paths::widgets() + QLatin1Char('/');
        // A plain name is joined to the widgets folder without asking whether the folder exists,
        // so callers have to check that themselves.
        QTest::newRow("name") << QStringList{"cpu"} << widgets + "cpu";
        QTest::newRow("missing name still resolves") << QStringList{"nope"} << widgets + "nope";
        QTest::newRow("dot is the working folder") << QStringList{"."} << QDir::currentPath();
        QTest::newRow("tilde path") << QStringList{"~/w"} << TestHome::path() + "/w";
        // `a/..` cancels out and `./` is dropped, so `a/../b/./c` becomes `b/c` under the working
        // folder.
        QTest::newRow("relative path standardized")
            << QStringList{"a/../b/./c"} << QDir::currentPath() + "/b/c";
        QTest::newRow("absolute path") << QStringList{"/tmp/x/"} << QStringLiteral("/tmp/x");
        // Without a slash, `..` and `~` are taken as names and joined as they are; a lone dot is
        // the exception that means the working folder.
        QTest::newRow("dot dot is a name") << QStringList{".."} << widgets + "..";
        QTest::newRow("lone tilde is a name") << QStringList{"~"} << widgets + "~";
    }

    void resolve()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, folder);
        const auto resolved = BraskCLI::resolve(Args(words));
        QVERIFY(resolved);
        QCOMPARE(*resolved, folder);
    }

    // `--json` ends up as a flag, so there is no positional word and no folder to return.
    void resolveWithoutWord() { QVERIFY(!BraskCLI::resolve(Args({"--json"}))); }
};

HALVANE_TEST_MAIN(TestBraskArgs)
#include "tst_braskargs.moc"
