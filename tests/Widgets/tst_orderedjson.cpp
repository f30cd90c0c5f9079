/*
 * Runs OrderedJson::value and Qt's compact JSON writer on the same values and compares the bytes,
 * one table row per kind of value.
 */
#include "TestHome.h"

#include "Widgets/OrderedJson.h"

#include <QJsonArray>

// The direct writer of common values must write exactly what Qt's JSON writer writes.
class OrderedJsonTest : public QObject {
    Q_OBJECT

private slots:
    void sameAsQt_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("plain") << QJsonValue(QStringLiteral("hello world"));
        QTest::newRow("quote and backslash") << QJsonValue(QStringLiteral("say \"hi\" C:\\dir"));
        QTest::newRow("slash") << QJsonValue(QStringLiteral("https://example.com/a"));
        QTest::newRow("control characters") << QJsonValue(QStringLiteral("a\nb\tc\x01"));
        QTest::newRow("delete") << QJsonValue(QStringLiteral("a\x7f"));
        QTest::newRow("non-ASCII") << QJsonValue(QStringLiteral("café ✓ 📌"));
        // An unpaired surrogate has no valid UTF-8 form, so this row holds the writer to whatever
        // Qt puts in its place.
        QTest::newRow("lone surrogate") << QJsonValue(QString(QChar(0xd800)));
        QTest::newRow("empty") << QJsonValue(QString());
        QTest::newRow("bools") << QJsonValue(QJsonArray{true, false});
        QTest::newRow("tags") << QJsonValue(QJsonArray{"a", "b\"c"});
        QTest::newRow("empty array") << QJsonValue(QJsonArray{});
        QTest::newRow("number") << QJsonValue(12.5);
    }
    void sameAsQt()
    {
        QFETCH(QJsonValue, value);
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // The value is wrapped in a one-element array to form a document, and the outer brackets
        // are cut off again: [12.5] gives 12.5 and [[]] gives [].
        QCOMPARE(OrderedJson::value(value), wrapped.mid(1, wrapped.size() - 2));
    }
};

HALVANE_TEST_MAIN(OrderedJsonTest)
#include "tst_orderedjson.moc"
