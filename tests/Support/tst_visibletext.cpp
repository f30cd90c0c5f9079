// Outside text as it is shown: what could reorder, hide or disguise it is written out as a mark,
// and everything a person can see stays as it was.
#include "Support/VisibleText.h"
#include "TestHome.h"

Q_DECLARE_METATYPE(VisibleText::Lines)

namespace {

QString mark(char32_t c)
{
    return QStringLiteral("\u27e8U+%1\u27e9").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
}

// Built by hand: QString::fromUcs4 drops a leading byte order mark.
QString of(char32_t c)
{
    if (QChar::requiresSurrogates(c))
        return QString(QChar(QChar::highSurrogate(c))) + QChar(QChar::lowSurrogate(c));
    return QString(QChar(char16_t(c)));
}

} // namespace

class TestVisibleText : public QObject {
    Q_OBJECT

private slots:
    void shown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<VisibleText::Lines>("lines");
        QTest::addColumn<QString>("expected");
        using enum VisibleText::Lines;

        // Each character that can't be seen, alone between two letters.
        const char32_t hidden[] = {
            0x202A, 0x202B, 0x202C, 0x202D, 0x202E, // embeddings, overrides and their end
            0x2066, 0x2067, 0x2068, 0x2069, // isolates
            0x200E, 0x200F, 0x061C, // left-to-right, right-to-left and Arabic letter marks
            0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF, // zero-width space, non-joiner, joiner, word joiner, BOM
            0x00AD, 0x2028, 0x2029, // soft hyphen, line and paragraph separators
            0x0000, 0x0007, 0x0008, 0x000D, 0x001B, 0x007F, // C0 controls and delete
            0x0085, 0x009B, // C1 controls
            0xE0041, // a tag character, outside the basic plane
        };
        for (const char32_t c : hidden)
            QTest::addRow("U+%04X", uint(c)) << "a" + of(c) + "b" << marked << "a" + mark(c) + "b";

        QTest::newRow("the reversed file name reads in its own order")
            << QString("echo safe \u202Eexe.txt\u202C") << marked
            << QString("echo safe \u27e8U+202E\u27e9exe.txt\u27e8U+202C\u27e9");
        QTest::newRow("one line: a line feed and a tab are marked") << QString("ls\n\trm -rf ~") << marked
                                                                    << "ls" + mark(0x0A) + mark(0x09) + "rm -rf ~";
        QTest::newRow("lines: line feeds and tabs stay") << QString("ls\n\trm -rf ~") << kept << QString("ls\n\trm -rf ~");
        QTest::newRow("lines: a carriage return is still marked")
            << QString("echo ok\r\nrm x\rls") << kept << "echo ok" + mark(0x0D) + "\nrm x" + mark(0x0D) + "ls";
        QTest::newRow("lines: an isolate is still marked") << QString("a\n\u2067b") << kept << "a\n" + mark(0x2067) + "b";

        // What a person sees stays: other scripts, emoji with their modifiers and selectors,
        // accents, spaces of every width.
        for (const QString& visible : {QString("שלום עולם"), QString("مرحبا"), QString("👍🏽 ❤️ 🇫🇷"),
                                       QString("e\u0301t\u00e9"), QString("a\u00a0b\u2009c\u3000d"), QString()})
            QTest::addRow("visible: %s", qPrintable(visible)) << visible << marked << visible;
    }

    void shown()
    {
        QFETCH(QString, text);
        QFETCH(VisibleText::Lines, lines);
        QFETCH(QString, expected);
        const QString shown = VisibleText::shown(text, lines);
        QCOMPARE(shown, expected);
        // Shown twice is shown once: the marks themselves hide nothing.
        QCOMPARE(VisibleText::shown(shown, lines), shown);
    }

    // A command, a path, a link or a file name: with right-to-left letters in it, the line is
    // set left to right (a mark first) and each run of letters and digits is isolated between
    // the separators; without any, it is the text as `shown` gives it.
    void literal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<VisibleText::Lines>("lines");
        QTest::addColumn<QString>("expected");
        using enum VisibleText::Lines;
        const QString hebrew = QStringLiteral("\u05D0\u05D1\u05D2");
        const auto run = [](const QString& r) { return QChar(0x2068) + r + QChar(0x2069); };
        const QString ltr(QChar(0x200E));
        QTest::newRow("left to right only: as shown") << QString("rm -rf ./build \u202E1") << marked << "rm -rf ./build " + mark(0x202E) + "1";
        QTest::newRow("a command") << "rm -rf ./build " + hebrew + " 1 2" << marked
                                   << ltr + run("rm") + " -" + run("rf") + " ./" + run("build") + " " + run(hebrew) + " " + run("1") + " " + run("2");
        QTest::newRow("a path") << "~/" + hebrew + "/1.txt" << marked << ltr + "~/" + run(hebrew) + "/" + run("1") + "." + run("txt");
        QTest::newRow("lines: each starts left to right") << "ls\n" + hebrew << kept << ltr + run("ls") + "\n" + ltr + run(hebrew);
        QTest::newRow("a hidden character is still marked") << "a\u2067" + hebrew << marked << ltr + run("a") + QChar(0x27E8) + run("U") + "+" + run("2067") + QChar(0x27E9) + run(hebrew);
        QTest::newRow("Arabic digits") << QString("x \u0661\u0662") << marked << ltr + run("x") + " " + run("\u0661\u0662");
    }
    void literal()
    {
        QFETCH(QString, text);
        QFETCH(VisibleText::Lines, lines);
        QFETCH(QString, expected);
        const QString laidOut = VisibleText::literal(text, lines);
        QCOMPARE(laidOut, expected);
        // What is drawn is the text as shown, runs set apart by marks of the layout's own.
        QString bare;
        for (const char32_t c : laidOut.toUcs4())
            if (!VisibleText::isOrdering(c))
                bare += QString::fromUcs4(&c, 1);
        QCOMPARE(bare, VisibleText::shown(text, lines));
    }
};

HALVANE_TEST_MAIN(TestVisibleText)
#include "tst_visibletext.moc"
