// Offline translation with the real Apertium: what the Translate popup says when a run fails,
// times out or returns nothing, and that the user's locale can't blank the answer.
#include "TestHome.h"

#include "Platform/Apertium.h"
#include "Widgets/Translation.h"

#include <QStandardPaths>

using Kind = Apertium::Outcome::Kind;

class TestTranslation : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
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
        QTest::newRow("the run fails") << "foo-bar"
                                       << "Hello" << 10'000 << int(Kind::failed)
                                       << "The foo-bar translator failed: Error: Mode foo-bar does not exist. Try one of:";
        QTest::newRow("too slow") << "eng-spa"
                                  << "Hello" << 1 << int(Kind::timedOut)
                                  << "The eng-spa translator took too long and was stopped.";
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
        std::optional<Apertium::Outcome> outcome;
        QObject context;
        Apertium::translate(
            pair, text, &context, [&](Apertium::Outcome o) { outcome = o; }, timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(outcome, 15000);
        QCOMPARE(int(outcome->kind), kind);
        QCOMPARE(Translation::noteFor(*outcome, pair), note);
        QCOMPARE(outcome->text, kind == int(Kind::translated) ? QStringLiteral("Hola") : QString());
    }

    void nothingBackIsSaid()
    {
        QCOMPARE(Translation::noteFor({Kind::empty, {}, {}}, QStringLiteral("eng-spa")),
                 QStringLiteral("The eng-spa translator returned nothing."));
        QCOMPARE(Translation::noteFor({}, QStringLiteral("eng-spa")), Translation::notInstalled);
    }

    // A locale the system hasn't generated makes Apertium print nothing and exit 0.
    void anUngeneratedLocaleStillTranslates()
    {
        qputenv("LC_ALL", "xx_YY.UTF-8");
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        Translation translation;
        translation.start(QStringLiteral("Hello"));
        QTRY_VERIFY_WITH_TIMEOUT(!translation.busy(), 15000);
        qunsetenv("LC_ALL");
        QCOMPARE(translation.pair(), QStringLiteral("eng-spa"));
        QCOMPARE(translation.translated(), QStringLiteral("Hola"));
        QCOMPARE(translation.note(), QString());
    }
};

HALVANE_TEST_MAIN(TestTranslation)
#include "tst_translation.moc"
