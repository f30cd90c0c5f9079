/*
 * Draws known words into pictures and checks what TextRecognition::recognize reads back, first
 * from one thread and then from several at once. A picture without text must give an empty string,
 * not an error.
 */
#include "ActionsFixture.h"
#include "Platform/Text/TextRecognition.h"

#include <QtConcurrent>

class TestTextRecognition : public QObject {
    Q_OBJECT

    static QImage rendered(const QString& text) { return ActionsFixture::textImage(text, 1400, 300, 72); }

private slots:
    void readsRenderedText()
    {
        const auto text = TextRecognition::recognize(rendered("Halvane reads text"));
        QVERIFY2(text.has_value(), text ? "" : qPrintable(text.error().message));
        QCOMPARE(text->trimmed(), QStringLiteral("Halvane reads text"));
    }

    void blankImageGivesEmptyText()
    {
        QImage blank(400, 200, QImage::Format_RGB32);
        blank.fill(Qt::white);
        const auto text = TextRecognition::recognize(blank);
        QVERIFY(text.has_value());
        QVERIFY(text->isEmpty());
    }

    // Each thread has its own recogniser, so parallel callers don't interfere.
    void threads()
    {
        QList<QFuture<QString>> futures;
        // The picture is drawn in the capture, before the job starts, so only the recognition runs
        // in parallel. A failed one shows as "?".
        for (const char* word : {"ALPHA", "BRAVO", "CHARLIE", "ECHO"})
            futures << QtConcurrent::run([image = rendered(QString::fromLatin1(word))] { return TextRecognition::recognize(image).value_or("?"); });
        QStringList got;
        // Results are taken in launch order, whichever job finishes first.
        for (auto& f : futures)
            got << f.result().trimmed();
        QCOMPARE(got, (QStringList{"ALPHA", "BRAVO", "CHARLIE", "ECHO"}));
    }
};

HALVANE_TEST_GUI_MAIN(TestTextRecognition)
#include "tst_textrecognition.moc"
