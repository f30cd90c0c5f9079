// Every store the module's singletons are served from is a field of ViewStores, handed to the
// engine by ViewStores::provide, and set by the application: a store declared for the views but
// never handed over would reach them as null only when a view first reads it.
#include "TestHome.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

QString source(const QString& path)
{
    QFile f(QStringLiteral(HALVANE_FIXTURES "/../../src/") + path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QSet<QString> captured(const QString& text, const QString& pattern)
{
    QSet<QString> out;
    for (auto m = QRegularExpression(pattern).globalMatch(text); m.hasNext();)
        out << m.next().captured(1);
    return out;
}

// The part of `text` from `from` up to the next `to`; empty when `from` isn't there.
QString between(const QString& text, const QString& from, const QString& to)
{
    const qsizetype start = text.indexOf(from);
    return start < 0 ? QString() : text.mid(start, text.indexOf(to, start) - start);
}

} // namespace

class TestViewStores : public QObject {
    Q_OBJECT

    // Field names by type, from the struct's declarations ("NotchModel* model = nullptr;").
    QHash<QString, QString> m_fields;

private slots:
    void initTestCase()
    {
        static const QRegularExpression field(QStringLiteral(R"re(\n    (\w+)\* (\w+) = nullptr;)re"));
        for (auto m = field.globalMatch(source(QStringLiteral("Views/ViewStores.h"))); m.hasNext();) {
            const auto match = m.next();
            m_fields.insert(match.captured(1), match.captured(2));
        }
        QVERIFY(m_fields.size() > 25);
    }

    void everyServedStoreIsAField()
    {
        const QSet<QString> served = captured(source(QStringLiteral("Views/StoreTypes.h")),
                                              QStringLiteral(R"re(ViewSingletons::instance<(\w+)>)re"));
        QVERIFY(served.size() > 25);
        for (const QString& type : served)
            QVERIFY2(m_fields.contains(type), qPrintable(type + QStringLiteral(" has no field in ViewStores")));
    }

    void everyFieldIsHandedOverAndSetByTheApp_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("ViewStores::singletons")
            << between(source(QStringLiteral("Views/ViewStores.cpp")), QStringLiteral("ViewStores::singletons()"),
                       QStringLiteral("\n}"))
            << QStringLiteral(R"re(add\((\w+)\);)re");
        QTest::newRow("AppDelegate::registerStores")
            << between(source(QStringLiteral("App/AppDelegate.cpp")), QStringLiteral("    ViewStores{"),
                       QStringLiteral(".provide("))
            << QStringLiteral(R"re(\n\s+\.(\w+) = )re");
    }

    void everyFieldIsHandedOverAndSetByTheApp()
    {
        QFETCH(QString, where);
        QFETCH(QString, pattern);
        QVERIFY(!where.isEmpty());
        const QSet<QString> named = captured(where, pattern);
        for (const QString& name : std::as_const(m_fields))
            QVERIFY2(named.contains(name), qPrintable(name + QStringLiteral(" is missing")));
    }
};

HALVANE_TEST_MAIN(TestViewStores)
#include "tst_viewstores.moc"
