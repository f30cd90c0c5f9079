// The settings pages' search: what a typed query finds, and which raw values name a page.

#include "Settings/SettingsPage.h"
#include "TestHome.h"

using SettingsPage::Page;

// Checks the page list and its lookups as plain functions, with no window or stored settings.
// Search rows run a query through normalise and then matches for each page, while the raw value
// tests cover the strict lookups of pages and groups. The expected lists are in page order, so a
// change of order fails as well as a wrong hit.
class TestSettingsPage : public QObject {
    Q_OBJECT

private slots:
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("hits");
        const QStringList every = {"general", "tabs", "agents", "usage", "clipboard", "later", "about"};
        QTest::newRow("empty") << "" << every;
        // White space alone trims to an empty query, which every page matches.
        QTest::newRow("white space and line breaks") << " \t\n \r\n"
                                                     << every;
        QTest::newRow("trimmed and lower-cased") << "   Clipboard\n"
                                                 << QStringList{"clipboard"};
        QTest::newRow("title and keyword") << "tabs" << QStringList{"tabs", "later"};
        QTest::newRow("agent") << "agent" << QStringList{"tabs", "agents"};
        QTest::newRow("ampersand") << "&" << QStringList{"tabs", "later"};
        // The query may start inside one word and end inside the next, as long as the space
        // between them agrees.
        QTest::newRow("inner space of a title") << "ai us" << QStringList{"usage"};
        // Title and keywords are searched as one text, so a match can run from the title's end
        // into the first keyword.
        QTest::newRow("title into first keyword") << "general login" << QStringList{"general"};
        // Only the ends are trimmed; a double space inside the query is kept and finds nothing.
        QTest::newRow("two inner spaces kept") << "login  startup" << QStringList{};
        QTest::newRow("digits and hyphen") << "5-hour" << QStringList{"usage"};
        QTest::newRow("quit") << "quit" << QStringList{"about"};
        QTest::newRow("brask") << "BRASK" << QStringList{"about"};
        QTest::newRow("subtitle only") << "attention" << QStringList{};
        QTest::newRow("accents must agree") << QStringLiteral("g\u00e9neral") << QStringList{};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }

    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, hits);
        QStringList found;
        for (const Page page : SettingsPage::all())
            if (SettingsPage::matches(page, SettingsPage::normalise(query)))
                found.append(SettingsPage::raw(page));
        QCOMPARE(found, hits);
    }

    void rawValues_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("isPage");
        QTest::addColumn<bool>("isGroup");
        QTest::newRow("page") << "general" << true << false;
        // Lookups are case-sensitive: "general" is a page and "General" a group, so folding case
        // would confuse the two.
        QTest::newRow("capitalised page") << "General" << false << true;
        // Unlike a search query, a raw value is not trimmed.
        QTest::newRow("leading space") << " general" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("group header") << "Tools" << false << true;
        QTest::newRow("usage") << "usage" << true << false;
    }

    void rawValues()
    {
        QFETCH(QString, raw);
        QFETCH(bool, isPage);
        QFETCH(bool, isGroup);
        QCOMPARE(SettingsPage::fromRaw(raw).has_value(), isPage);
        QCOMPARE(SettingsPage::groupFromRaw(raw).has_value(), isGroup);
    }

    // Walking the groups visits every page once, in page order, and each raw value reads back.
    void groupsCoverEveryPageInOrder()
    {
        QList<Page> walked;
        for (const SettingsPage::Group group : SettingsPage::groups())
            walked.append(SettingsPage::pages(group));
        // Comparing whole lists catches a page that is left out, listed in two groups or out of
        // order.
        QCOMPARE(walked, SettingsPage::all());
        for (const Page page : SettingsPage::all())
            QCOMPARE(SettingsPage::fromRaw(SettingsPage::raw(page)), page);
    }
};

HALVANE_TEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
