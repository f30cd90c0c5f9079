// Offline translation with the real Apertium: what the Translate popup says when a run fails,
// times out or returns nothing, and that the user's locale can't blank the answer.
#include "TestHome.h"

#include "Platform/Text/Apertium.h"
#include "Widgets/Translation.h"

#include <QRegularExpression>
#include <QStandardPaths>

using Kind = Apertium::Outcome::Kind;

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the other slots, which nearly all start the real program.
        if (QStandardPaths::findExecutable(QStringLiteral("apertium")).isEmpty())
            HALVANE_CANT_RUN("Apertium isn't installed (scripts/deps installs it)");
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("note");
        QTest::newRow("translated") << "eng-spa"
                                    << "Hello" << 10'000 << int(Kind::translated) << "";
        // The note carries the message only as far as "Try one of:"; the list of modes that
        // Apertium prints after it is left out.
        QTest::newRow("the run fails") << "foo-bar"
                                       << "Hello" << 10'000 << int(Kind::failed)
                                       << "The foo-bar translator failed: Error: Mode foo-bar does not exist. Try one of:";
        // One millisecond is less than the program needs to start and answer.
        QTest::newRow("too slow") << "eng-spa"
                                  << "Hello" << 1 << int(Kind::timedOut)
                                  << "The eng-spa translator took too long and was stopped.";
        // Empty input makes a run that succeeds without output, which is an outcome of its own and
        // not a failure.
        QTest::newRow("nothing back") << "eng-spa"
                                      << "" << 10'000 << int(Kind::empty)
                                      << "The eng-spa translator returned nothing.";
    }

    void outcomes()
    {
        QFETCH(QString, pair);
        QFETCH(QString, text);
        QFETCH(int, timeoutMs);
        QFETCH(int, kind);
        QFETCH(QString, note);
        // Stays empty until the callback runs, which tells "no answer yet" from every real
        // outcome.
        std::optional<Apertium::Outcome> outcome;
        // Declared after the outcome, so it is destroyed first. If the wait below gives up, the
        // run ends with this owner before the variable its callback writes to is gone.
        QObject context;
        Apertium::translate(
            pair, text, &context, [&](Apertium::Outcome o) { outcome = o; }, timeoutMs);
        // The wait runs the event loop through which the answer arrives. It is longer than the
        // 10-second limit in the table, so a run that hangs shows up as the wrong kind and not as
        // a missing answer.
        QTRY_VERIFY_WITH_TIMEOUT(outcome, 15000);
        QCOMPARE(int(outcome->kind), kind);
        QCOMPARE(Translation::noteFor(*outcome, pair), note);
        QCOMPARE(outcome->text, kind == int(Kind::translated) ? QStringLiteral("Hola") : QString());
    }

    // The owner gone while the program still runs (the notch closed mid-translation): the run
    // stops with it, with no warning, and its answer goes nowhere.
    void anOwnerGoneStopsTheRun()
    {
        // The pattern matches any message with text in it, so QProcess's warning about being
        // destroyed while still running would fail the test. It has to be set before the run
        // starts.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        bool answered = false;
        auto context = std::make_unique<QObject>();
        Apertium::translate(
            QStringLiteral("eng-spa"), QStringLiteral("Hello"), context.get(), [&](Apertium::Outcome) { answered = true; }, 10'000);
        context.reset();
        // The event loop hasn't run since the start, so this checks that destroying the owner
        // doesn't itself call back.
        QVERIFY(!answered);
    }

    void nothingBackIsSaid()
    {
        QCOMPARE(Translation::noteFor({Kind::empty, {}, {}}, QStringLiteral("eng-spa")),
                 QStringLiteral("The eng-spa translator returned nothing."));
        // A default Outcome stands for a missing program, so its note is the "not installed" one.
        QCOMPARE(Translation::noteFor({}, QStringLiteral("eng-spa")), Translation::notInstalled);
    }

    // Each new text is read as the installed language that knows the most of its words, also
    // after another text went the other way, and the engine's signs never show as text.
    void pairFromTheText_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("pair");
        QTest::addColumn<QString>("translated");
        // Stored as ints because a value put into a row must have exactly its column's type.
        const int english = QLocale::English, spanish = QLocale::Spanish;
        QTest::newRow("Spanish for an English reader") << english << QStringList{"El gato es negro."} << "spa-eng"
                                                       << "The cat is black.";
        QTest::newRow("English for an English reader") << english << QStringList{"Hello"} << "eng-spa"
                                                       << "Hola";
        // The text decides and not the reader: Spanish goes into English even for someone whose
        // language is Spanish.
        QTest::newRow("Spanish for a Spanish reader") << spanish << QStringList{"El gato es negro."} << "spa-eng"
                                                      << "The cat is black.";
        // Both texts go through the same Translation and only the last result is compared. A pair
        // kept from "Hello" would still be eng-spa.
        QTest::newRow("Spanish after English") << english << QStringList{"Hello", "El gato es negro."} << "spa-eng"
                                               << "The cat is black.";
        QTest::newRow("English after Spanish") << english << QStringList{"El gato es negro.", "Hello"} << "eng-spa"
                                               << "Hola";
        // Apertium puts an asterisk before a word it doesn't know, which would read "*Zorblax"
        // here.
        QTest::newRow("an unknown name loses its sign") << english << QStringList{"El gato de Zorblax es negro."}
                                                        << "spa-eng"
                                                        << "The cat of Zorblax is black.";
        // Apertium also uses @ and # as marks of its own, so removing them blindly would damage
        // the name and the tag the user wrote.
        QTest::newRow("the text's own signs stay") << english << QStringList{"Escribe a @bob sobre el #tema"} << "spa-eng"
                                                   << "It writes to @bob on the #subject";
    }

    void pairFromTheText()
    {
        QFETCH(int, language);
        QFETCH(QStringList, texts);
        // A default-constructed QLocale is a copy of the current default, so it must be taken
        // before setDefault.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Language(language)));
        // Runs however the slot ends, also when a failed check returns early, so the next row
        // doesn't inherit this language.
        const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
        Translation translation;
        for (const QString& text : texts) {
            translation.start(text);
            QTRY_VERIFY_WITH_TIMEOUT(!translation.busy(), 15000);
        }
        QCOMPARE(translation.note(), QString());
        // QTEST fetches the expected value from the named column itself, so these two need no
        // QFETCH.
        QTEST(translation.pair(), "pair");
        QTEST(translation.translated(), "translated");
    }

    // A pair the user picks keeps to it, its unknown words without their signs.
    void aChosenPairShowsNoSigns()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::English));
        const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
        Translation translation;
        translation.start(QStringLiteral("El gato es negro."));
        QTRY_VERIFY_WITH_TIMEOUT(!translation.busy(), 15000);
        // Translates the same text again without another start(), hence the second wait. The
        // Spanish words are unknown to the English side and come back unchanged, without
        // asterisks.
        translation.choosePair(QStringLiteral("eng-spa"));
        QTRY_VERIFY_WITH_TIMEOUT(!translation.busy(), 15000);
        QCOMPARE(translation.pair(), QStringLiteral("eng-spa"));
        QCOMPARE(translation.translated(), QStringLiteral("El gato es negro."));
    }

    // A locale the system hasn't generated makes Apertium print nothing and exit 0.
    void anUngeneratedLocaleStillTranslates()
    {
        // A child process gets its environment when it starts, so this must come before start().
        qputenv("LC_ALL", "xx_YY.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        Translation translation;
        translation.start(QStringLiteral("Hello"));
        QTRY_VERIFY_WITH_TIMEOUT(!translation.busy(), 15000);
        // Cleared before the comparisons, so that a failed one can't leave it set for what runs
        // later.
        qunsetenv("LC_ALL");
        QCOMPARE(translation.pair(), QStringLiteral("eng-spa"));
        QCOMPARE(translation.translated(), QStringLiteral("Hola"));
        QCOMPARE(translation.note(), QString());
    }
};

HALVANE_TEST_MAIN(TestTranslation)
#include "tst_translation.moc"
