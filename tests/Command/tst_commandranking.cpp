// The command bar's ranking and usage memory over the catalogue of an application with only its
// notch model (tabs, file commands, fixed actions, gallery) and a fixed clock.

#include "Command/CommandRanking.h"
#include "CommandFixtures.h"
#include "Support/Defaults.h"
#include "Support/Settings/CommandSettings.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QSignalSpy>

using Group = CommandItem::Group;

namespace {

// Checks how the command bar orders its entries: the score of an entry's texts for a query, the
// boost from remembered runs, and the store that brings both together and holds the selection. A
// remembered run is an array of a count and a time in seconds, which used builds relative to the
// fixed clock. Usage is cleared before each test, and where one needs some it writes it before
// making the store. Tests of whole lists go through the store and compare titles, while those of
// single scores and boosts call CommandRanking directly.
QJsonArray used(double runs, double secondsAgo) { return QJsonArray{runs, fixedNowSeconds() - secondsAgo}; }

// Fills only the texts and the group. The title doubles as the id, so a failing row can be told by
// it.
CommandItem item(const QString& title, Group group, const QString& keywords = {}, const QString& subtitle = {})
{
    CommandItem i;
    i.id = title;
    i.group = group;
    i.title = title;
    i.keywords = keywords;
    i.subtitle = subtitle;
    return i;
}

} // namespace

class TestCommandRanking : public QObject {
    Q_OBJECT

    ModelHost m_host;

    // Each test gets its own store, so no query, selection or texts kept from a refresh carry
    // over. The host is shared, however, and changes to its model do carry over.
    std::unique_ptr<CommandStore> makeStore()
    {
        return std::make_unique<CommandStore>(
            Defaults::shared(), [this] { return &m_host; }, [] { return fixedNow(); });
    }

private slots:
    // Also runs before each data row, so the usage stored by one row can't reach the next.
    void init() { storeUsage(QJsonValue::Undefined); }

    void ranking_data()
    {
        QTest::addColumn<QJsonObject>("usage");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("whole"); // the list is exactly `expected`, else it begins with it

        const QJsonObject none;
        QTest::newRow("nothing used, nothing typed") << none << "" << QStringList() << true;
        // Both have one run, so the time decides: the run 60 seconds ago has lost slightly less of
        // its boost than the one 600 seconds ago.
        QTest::newRow("the last run first") << QJsonObject{{"action:settings", used(1, 600)}, {"action:bug", used(1, 60)}}
                                            << "" << QStringList{"Report a bug", "Settings"} << true;
        // Eight tabs of the registry, the nth run n times: the six run most, most first, where
        // seven and eight runs both reach the boost's cap and keep the catalogue's order.
        QJsonObject eight;
        QStringList titles;
        for (int i = 0; i < 8; ++i) {
            const NotchTab tab = NotchTab::builtIns().at(i);
            eight.insert("tab:" + tab.key(), used(i + 1, 60));
            titles << tab.title();
        }
        // At 3 a run, seven and eight runs would give about 21 and 24 and both stop at 20, so
        // index 6 stays ahead of index 7. Six, five, four and three runs follow with about 18, 15,
        // 12 and 9, and the last two tabs drop out.
        QTest::newRow("six at most") << eight << ""
                                     << QStringList{titles[6], titles[7], titles[5], titles[4], titles[3], titles[2]}
                                     << true;
        // The other entries have five runs against one and still don't show. The gallery entry is
        // the telling one, since it is in this host's catalogue and would otherwise come first.
        QTest::newRow("only tabs and actions without a query")
            << QJsonObject{{"gallery:weather", used(5, 60)}, {"agent:claude-1", used(5, 60)}, {"widget:w", used(5, 60)}, {"clip:0b4f0c55-6b1b-4a83-9ac4-2f5d6a1c9e21", used(5, 60)}, {"action:capture", used(1, 60)}}
            << "" << QStringList{"Capture screenshot"} << true;
        QTest::newRow("spaces only are nothing typed") << QJsonObject{{"action:settings", used(1, 60)}} << "   \t"
                                                       << QStringList{"Settings"} << true;
        // "PDF to images" starts with the query and scores 85. The others have it as a later word
        // and score 65, so they keep their order in the catalogue.
        const QStringList pdf{"PDF to images", "Make PDF from images", "Merge PDFs", "Compress PDF", "Extract PDF pages",
                              "Rotate PDF", "Copy text from PDF"};
        QTest::newRow("a title's start above its words, in catalogue order") << none << "pdf" << pdf << false;
        QStringList merged = pdf;
        // Two runs an hour ago give a boost of just under 6. That lifts "Merge PDFs" out of the
        // entries at 65, past "Make PDF from images", but not up to "PDF to images" at 85.
        merged.move(2, 1);
        QTest::newRow("two runs today lift one") << QJsonObject{{"file:merge", used(2, 3600)}} << "pdf" << merged << false;
        // The three actions start with "conv" and score 85, while Quick Tools matches only by a
        // keyword and gets 51.
        QTest::newRow("title starts above a keyword")
            << none << "conv" << QStringList{"Convert image", "Convert video to MP4", "Convert audio", "Quick Tools"} << false;
        QTest::newRow("case and surrounding blanks don't count") << none << "  AGENTS " << QStringList{"Agents"} << false;
        // The blanks here are a no-break space and an ideographic space, so trimming has to know
        // more than the ASCII ones.
        QTest::newRow("no-break and wide spaces at the ends don't count")
            << none << QString::fromUtf8("\u00a0agents\u3000") << QStringList{"Agents"} << false;
        QTest::newRow("no-break spaces only are nothing typed") << QJsonObject{{"action:settings", used(1, 60)}}
                                                                << QString::fromUtf8("\u00a0\u202f\t") << QStringList{"Settings"} << true;
        QTest::newRow("the shelf is where files are airdropped") << none << "airdrop" << QStringList{"Shelf"} << false;
    }

    void ranking()
    {
        QFETCH(QJsonObject, usage);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QFETCH(bool, whole);
        // The usage has to be stored before the store is made and given its query.
        storeUsage(usage);
        auto store = makeStore();
        store->setQuery(query);
        const QStringList got = titles(store->results());
        if (whole)
            QCOMPARE(got, expected);
        else
            QCOMPARE(got.mid(0, expected.size()), expected);
        QVERIFY(got.size() <= CommandRanking::queryLimit);
    }

    // Without usage the list is in score order, ties in catalogue order: a title's start above a
    // word's, a word's above a keyword's, a keyword's above a mere substring.
    void scoreOrderWithoutUsage_data()
    {
        QTest::addColumn<QString>("query");
        // These queries are lower case and have no blanks at the ends. They go to score as they
        // are, without prepareQuery.
        for (const char* q : {"pdf", "age", "conv", "s", "im", "tab"})
            QTest::newRow(q) << q;
    }

    void scoreOrderWithoutUsage()
    {
        QFETCH(QString, query);
        auto store = makeStore();
        store->setQuery(query);
        const QList<CommandItem>& list = store->results();
        // An empty list would pass the loop below without comparing anything.
        QVERIFY(!list.isEmpty());
        // Comparing neighbours is enough to show that the whole list descends. Equal scores pass,
        // so the order of ties is not checked here.
        for (qsizetype i = 1; i < list.size(); ++i)
            QVERIFY2(CommandRanking::score(query, list[i - 1]) >= CommandRanking::score(query, list[i]),
                     qPrintable(list[i - 1].title + " / " + list[i].title));
    }

    // A score is the level of the match plus a bonus for the group. A whole title gives 100 for a
    // clip, which has no bonus, 101 for a Later item and 106 for a tab. Taking the tab's 6 off the
    // rows below leaves 45 for a keyword and 30 for a match inside a text.
    void score_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<CommandItem>("entry");
        QTest::addColumn<int>("expected");

        QTest::newRow("whole title of a tab") << "agents" << item("Agents", Group::Tab) << 106;
        QTest::newRow("title start of an action") << "conv" << item("Convert image", Group::Action) << 85;
        QTest::newRow("a word of the title") << "pdf" << item("Merge PDFs", Group::Action) << 65;
        QTest::newRow("a keyword") << "conv" << item("Quick Tools", Group::Tab, "calculator convert colour") << 51;
        QTest::newRow("inside the subtitle") << "tab" << item("Shelf", Group::Tab, {}, "Hidden tab") << 36;
        // The letters only have to come in this order, with others between them, which is the
        // weakest match that still counts.
        QTest::newRow("a subsequence") << "cs" << item("Capture screenshot", Group::Action) << 20;
        QTest::newRow("one character is no subsequence") << "x" << item("Capture screenshot", Group::Action) << 0;
        // The bonus is added only to a match. Otherwise each tab would score 6 for any query and
        // show up in every list.
        QTest::newRow("no match gets no bonus") << "zz" << item("Agents", Group::Tab) << 0;
        QTest::newRow("clips get no bonus") << "milk" << item("milk", Group::Clip) << 100;
        // A blank in the query is compared like any other character at the start of a title, so
        // this scores the same 85 as a single word would.
        QTest::newRow("a query with a space matches a title start") << "merge p" << item("Merge PDFs", Group::Action) << 85;
        QTest::newRow("a query with a space is never a word") << "s t" << item("Trim video", Group::Action, "cut clip") << 0;
        // The query has é as one code point, the title as e with a combining accent. Both have to
        // be brought to one form before they are compared.
        QTest::newRow("composed query, decomposed title")
            << QString::fromUtf8("caf\u00e9") << item(QString::fromUtf8("Cafe\u0301 list"), Group::Reminder) << 82;
        QTest::newRow("upper-case accented title") << QString::fromUtf8("\u00fcber") << item(QString::fromUtf8("\u00dcBER"), Group::Later)
                                                   << 101;
        // Unicode has no single code point for x with a tilde, so normalising can't join the two.
        // The match itself has to see that it would end in the middle of a character.
        QTest::newRow("half a character is no start")
            << "x" << item(QString::fromUtf8("x\u0303yz"), Group::Action) << 0;
        QTest::newRow("half a character is no word start")
            << "xy" << item(QString::fromUtf8("a x\u0303yz"), Group::Action) << 0;
        // The counterpart of the row above: here the query covers the x with its tilde, so it is a
        // proper start of the second word and gets the 65 of a word match.
        QTest::newRow("whole characters still match inside")
            << QString::fromUtf8("x\u0303y") << item(QString::fromUtf8("a x\u0303yz"), Group::Action) << 65;
        // The emoji takes two UTF-16 units but has to count as one character. It is followed later
        // by the b, so the two form a subsequence.
        QTest::newRow("a subsequence by characters")
            << QString::fromUtf8("\U0001F600b") << item(QString::fromUtf8("a\U0001F600 zb"), Group::Action) << 20;
        QTest::newRow("an accented letter is another letter")
            << QString::fromUtf8("ab") << item(QString::fromUtf8("a\u0301b"), Group::Action) << 0;
    }

    void score()
    {
        QFETCH(QString, query);
        QFETCH(CommandItem, entry);
        QFETCH(int, expected);
        // The query passes through prepareQuery first, so each row covers both steps together.
        QCOMPARE(CommandRanking::score(CommandRanking::prepareQuery(query), entry), expected);
    }

    // What is stored can only ever weaken the boost: never fail the ranking, never make it
    // infinite or negative.
    void storedUsage_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<double>("boost"); // of action:settings

        // Each run counts 3, so two runs without any age give 6.
        QTest::newRow("two runs just now") << QJsonValue(QJsonObject{{"action:settings", used(2, 0)}}) << 6.0;
        QTest::newRow("capped at 20") << QJsonValue(QJsonObject{{"action:settings", used(50, 0)}}) << 20.0;
        // The boost halves every three days, here from 6 to 3. The time is given in seconds, 86400
        // to a day.
        QTest::newRow("halved after three days") << QJsonValue(QJsonObject{{"action:settings", used(2, 3 * 86400)}}) << 3.0;
        // With an age of minus 30 days the halving would turn into ten doublings and hit the cap.
        // The expected 3 shows that such an age is taken as zero.
        QTest::newRow("a run in the future counts as now")
            << QJsonValue(QJsonObject{{"action:settings", used(1, -30 * 86400)}}) << 3.0;
        // Four runs below zero would give -12, which would push the entry down. The boost stops at
        // 0 instead.
        QTest::newRow("a negative count") << QJsonValue(QJsonObject{{"action:settings", used(-4, 0)}}) << 0.0;
        // A record needs exactly two numbers to give a boost; one or three give none.
        QTest::newRow("one number") << QJsonValue(QJsonObject{{"action:settings", QJsonArray{4}}}) << 0.0;
        QTest::newRow("three numbers") << QJsonValue(QJsonObject{{"action:settings", QJsonArray{1, 2, 3}}}) << 0.0;
        // Three times 1e308 is beyond the range of a double, and the result still has to be the
        // cap, not infinity.
        QTest::newRow("huge numbers stay capped")
            << QJsonValue(QJsonObject{{"action:settings", QJsonArray{1e308, 1e308}}}) << 20.0;
        // The broken record belongs to another entry, and the good one beside it keeps its full 6.
        QTest::newRow("a string among the values costs only its entry")
            << QJsonValue(QJsonObject{{"action:settings", used(2, 0)}, {"tab:agents", "often"}}) << 6.0;
        QTest::newRow("a string in an array costs only its entry")
            << QJsonValue(QJsonObject{{"action:settings", used(2, 0)}, {"tab:agents", QJsonArray{"2", 1}}}) << 6.0;
        QTest::newRow("not a dictionary") << QJsonValue(QJsonArray{1, 2}) << 0.0;
    }

    void storedUsage()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(double, boost);
        // Written under the raw key, since some rows store something other than an object. The key
        // has to be the one that Settings::commandUsage reads.
        Defaults::shared().setValue(QStringLiteral("commandUsage"), stored.toVariant());
        const auto usage = CommandRanking::usageFromJson(Defaults::shared().get(Settings::commandUsage));
        QCOMPARE(CommandRanking::boost(usage, "action:settings", fixedNowSeconds()), boost);
        auto store = makeStore();
        // An empty query builds its list from the usage alone, so it is the one that meets a
        // malformed record most directly. The typed query after it has to work as well.
        store->setQuery("");
        store->setQuery("settings");
        QCOMPARE(store->results().value(0).title, QString("Settings"));
    }

    // A run is remembered before it runs, the whole memory is written, and a malformed record
    // is taken over with its count.
    void runningRemembers()
    {
        // The first record has a count but no time, and the second belongs to an entry that is not
        // in the catalogue. The run has to use the one and leave the other as it is.
        Defaults::shared().set(Settings::commandUsage,
                               QJsonObject{{"action:bug", QJsonArray{4}}, {"tab:gone", used(1, 10)}});
        auto store = makeStore();
        QList<QJsonObject> seenAtRun;
        connect(&m_host.appActions, &AppActions::triggered, this,
                [&] { seenAtRun << Defaults::shared().get(Settings::commandUsage); });
        store->open("report a bug");
        QCOMPARE(store->results().value(0).title, QString("Report a bug"));
        store->runSelected();
        QCOMPARE(seenAtRun.size(), 1);
        // The count goes from 4 to 5 and gets the present time. This is the state seen while the
        // action was being triggered, so the write came first.
        QCOMPARE(seenAtRun[0].value("action:bug").toArray(), (QJsonArray{5, fixedNowSeconds()}));
        QCOMPARE(seenAtRun[0].value("tab:gone").toArray(), used(1, 10));
        QVERIFY(!store->isOpen());
        QCOMPARE(store->query(), QString());

        store->open("settings");
        store->runSelected();
        store->setQuery("");
        // Both were run at the same fixed time, so the counts decide: five runs give 15, one gives
        // 3.
        QCOMPARE(titles(store->results()), (QStringList{"Report a bug", "Settings"}));
    }

    void runningOutOfRangeDoesNothing()
    {
        auto store = makeStore();
        store->open("settings");
        QSignalSpy triggered(&m_host.appActions, &AppActions::triggered);
        // One past the last row, and -1 further down is one before the first. Running from either
        // has to leave the bar open, trigger nothing and store nothing.
        store->setSelected(store->count());
        store->runSelected();
        store->setSelected(-1);
        store->runSelected();
        QVERIFY(store->isOpen());
        QCOMPARE(triggered.size(), 0);
        // Holds only because init has cleared the usage, so any write during the test would show
        // here.
        QVERIFY(!Defaults::shared().isSet(Settings::commandUsage));
    }

    void answerIsNeverRemembered()
    {
        auto store = makeStore();
        store->open("2+3");
        QCOMPARE(store->results().value(0).id, QString("answer"));
        store->runSelected();
        QVERIFY(!Defaults::shared().get(Settings::commandUsage).contains("answer"));
        // With nothing remembered, an empty query has nothing to list.
        store->setQuery("");
        QVERIFY(store->results().isEmpty());
    }

    void moveWraps()
    {
        auto store = makeStore();
        store->open("pdf");
        const int n = store->count();
        // With only two rows a step up and a step down would land on the same one, and the test
        // could not tell them apart.
        QVERIFY(n > 2);
        store->move(-1);
        QCOMPARE(store->selected(), n - 1);
        store->move(1);
        QCOMPARE(store->selected(), 0);
        store->setQuery("zzzzzz");
        QCOMPARE(store->count(), 0);
        // With no rows there is nothing to wrap around to, so the selection has to stay at 0.
        store->move(1);
        QCOMPARE(store->selected(), 0);
    }

    // Open refreshes with the typed text and selects the first row; close empties the query.
    void openAndClose()
    {
        auto store = makeStore();
        QSignalSpy refreshed(store.get(), &CommandStore::refreshed);
        store->open("conv");
        // Opening counts as two refreshes, so a change in how open sets its query or builds its
        // list shows up here.
        QCOMPARE(refreshed.size(), 2);
        QVERIFY(store->isOpen());
        store->move(1);
        // Setting the same text again is not skipped: it builds the list anew and takes the
        // selection back to the first row.
        store->setQuery("conv");
        QCOMPARE(store->selected(), 0);
        store->close();
        QVERIFY(!store->isOpen());
        // Closing empties the query, and without remembered runs an empty query has no rows.
        QCOMPARE(store->count(), 0);
    }

    // The texts of one refresh are kept for the next: an entry whose subtitle changed in between
    // is matched by its new text.
    void changedTextsAreMatchedAfresh()
    {
        auto store = makeStore();
        // The word occurs only in the subtitle "Hidden tab", so the query finds exactly the tabs
        // hidden at that moment.
        store->setQuery("hidden");
        QVERIFY(store->results().isEmpty());
        m_host.notch.setHiddenKey("usage", true);
        store->setQuery("hidden");
        QCOMPARE(titles(store->results()), QStringList{"AI Usage"});
        // Two entries change between these refreshes, one losing the subtitle and one gaining it.
        // Old texts would show either as a wrong row or as a missing one.
        m_host.notch.setHiddenKey("usage", false);
        m_host.notch.setHiddenKey("shelf", true);
        store->setQuery("hidden");
        QCOMPARE(titles(store->results()), QStringList{"Shelf"});
        // Shown again because the host is shared, which also checks that the last match goes away.
        m_host.notch.setHiddenKey("shelf", false);
        store->setQuery("hidden");
        QVERIFY(store->results().isEmpty());
    }

    void noApplicationNoCatalogue()
    {
        // Made without a host, so there is nothing to search. A calculation needs no catalogue and
        // is still answered.
        CommandStore store{Defaults::shared()};
        store.setQuery("settings");
        QCOMPARE(store.count(), 0);
        store.setQuery("2*21");
        QCOMPARE(titles(store.results()), QStringList{"42"});
    }
};

HALVANE_TEST_GUI_MAIN(TestCommandRanking)
#include "tst_commandranking.moc"
