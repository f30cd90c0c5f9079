// The Clipboard tab's texts and rows, and the clip-cycle overlay's strip: what a history entry
// reads like, which entries a filter shows with the counts of its chips, and which cards the
// strip keeps around the selected entry.
#include "Settle.h"
#include "TestHome.h"

#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/ClipCycleCards.h"
#include "Widgets/ClipHistoryModel.h"
#include "Widgets/ClipText.h"
#include "Widgets/ClipboardStore.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

ClipItem clip(const QString& text, std::optional<QString> app = std::nullopt)
{
    return {QUuid::createUuid(), text, QDateTime::currentDateTimeUtc().addSecs(-120), std::move(app)};
}

// A store holding `items` as if loaded from its file.
std::unique_ptr<ClipboardStore> storeWith(const QList<ClipItem>& items)
{
    QDir().mkpath(Paths::root());
    QFile file(Paths::clipboard());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(encodeClipItems(items));
    file.close();
    auto store = std::make_unique<ClipboardStore>(Defaults::shared());
    store->start();
    return store;
}

QStringList texts(const ClipHistoryModel& model)
{
    QStringList out;
    for (int i = 0; i < model.rowCount(); ++i)
        out << model.data(model.index(i), ClipHistoryModel::TextRole).toString();
    return out;
}

QString chipLine(const ClipHistoryModel& model)
{
    QStringList out;
    for (const ClipChip& chip : model.chips())
        out << QStringLiteral("%1 %2%3").arg(chip.title).arg(chip.count).arg(chip.on ? QStringLiteral("*") : QString());
    return out.join(QStringLiteral(", "));
}

} // namespace

class TestClipText : public QObject {
    Q_OBJECT

private slots:
    void title_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("one line") << "hello"
                                  << "hello";
        QTest::newRow("blanks and breaks at the ends") << "\n  hello \n"
                                                       << "hello";
        QTest::newRow("inner breaks") << "a\nb\n\nc"
                                      << "a \u23CE b \u23CE  \u23CE c";
    }
    void title()
    {
        QFETCH(QString, text);
        QTEST(ClipText::title(text), "title");
    }

    void metaLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("openable");
        QTest::addColumn<QString>("count");
        QTest::newRow("link: host without www.") << "https://www.example.com/a"
                                                 << "example.com" << true << "";
        QTest::newRow("every www. goes") << "http://www.www.example.com"
                                         << "example.com" << true << "";
        QTest::newRow("text: no host") << "www.example.com is nice"
                                       << "" << false << "";
        QTest::newRow("80 characters: no count") << QString(80, u'x') << "" << false << "";
        QTest::newRow("81 characters") << QString(81, u'x') << "" << false << "\u00B7 81 chars";
        // Characters as the user sees them: 81 code units of which one pair is one emoji.
        QTest::newRow("80 characters, one outside the BMP")
            << QString(79, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80") << "" << false << "";
    }
    void metaLine()
    {
        QFETCH(QString, text);
        const ClipItem item = clip(text);
        QTEST(ClipText::linkHost(item).value_or(QString()), "host");
        QTEST(ClipText::openableLink(item).has_value(), "openable");
        QTEST(ClipText::characterCount(text), "count");
    }

    void tooltipKeepsBreaksAndStopsAt400()
    {
        const QString text = QStringLiteral("line\n") + QString(500, u'y');
        QCOMPARE(ClipText::tooltip(text).size(), 400);
        QVERIFY(ClipText::tooltip(text).startsWith(QStringLiteral("line\n")));
    }

    void chipsCountEachKindAndFilter()
    {
        auto store = storeWith({clip("one"), clip("https://example.com"), clip("two"), clip("git status")});
        ClipHistoryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(store.get());
        QCOMPARE(chipLine(model), "All 4*, Text 2, Links 1, Code 1"); // no chip for the absent kind
        int sum = 0;
        for (const ClipChip& chip : model.chips().mid(1))
            sum += chip.count;
        QCOMPARE(sum, model.total());

        model.tap(int(ClipHistoryModel::Filter::Text));
        QCOMPARE(texts(model), QStringList({"one", "two"}));
        QCOMPARE(chipLine(model), "All 4, Text 2*, Links 1, Code 1");
        model.tap(int(ClipHistoryModel::Filter::Text)); // the lit chip again clears
        QCOMPARE(texts(model).size(), 4);
        model.tap(int(ClipHistoryModel::Filter::Code));
        model.tap(int(ClipHistoryModel::Filter::All));
        QCOMPARE(texts(model).size(), 4);
    }

    // Deleting the last entry of the filtered kind keeps the filter: its chip goes, the list
    // stays empty until another chip is tapped.
    void filterOutlivesItsKind()
    {
        auto store = storeWith({clip("one"), clip("git status")});
        ClipHistoryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(store.get());
        model.tap(int(ClipHistoryModel::Filter::Code));
        model.remove(model.data(model.index(0), ClipHistoryModel::IdRole).toString());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(chipLine(model), "All 1, Text 1");
        model.tap(int(ClipHistoryModel::Filter::All));
        QCOMPARE(texts(model), QStringList({"one"}));
    }

    // A copy moves the entry up as a move of its row, and marks it "Copied" for its own time:
    // an earlier copy's timer leaves a later mark alone.
    void copyMovesTheRowAndMarksIt()
    {
        const QList<ClipItem> items{clip("a"), clip("b"), clip("c")};
        auto store = storeWith(items);
        ClipHistoryModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setStore(store.get());
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setCopiedLife(300);
        model.copy(items[2].idText());
        QCOMPARE(texts(model), QStringList({"c", "a", "b"}));
        QCOMPARE(moves.size(), 1);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(model.copied(), items[2].idText());
        // The timers themselves are under test: a second copy within the first's life, the mark
        // read just after the first copy's timer has fired.
        const auto afterFirst = Settle::atTimer<QString>(300, [&] { return model.copied(); });
        model.copy(items[1].idText());
        QCOMPARE(model.copied(), items[1].idText());
        QTRY_VERIFY_WITH_TIMEOUT(afterFirst->has_value(), Settle::limitMs);
        QCOMPARE(**afterFirst, items[1].idText());
        QTRY_COMPARE(model.copied(), QString());
    }

    void openLinkOnlyForWebLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://example.com" << true;
        QTest::newRow("http") << "http://example.com/x" << true;
        QTest::newRow("text") << "example.com" << false;
    }
    void openLinkOnlyForWebLinks()
    {
        QFETCH(QString, text);
        auto store = storeWith({clip(text)});
        ClipHistoryModel model;
        model.setStore(store.get());
        QTEST(model.data(model.index(0), ClipHistoryModel::LinkRole).toBool(), "openable");
    }

    void stripWindow_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("first"); // 1-based positions, as the cards number them
        QTest::addColumn<int>("last");
        QTest::newRow("20, newest") << 20 << 0 << 1 << 7;
        QTest::newRow("20, third") << 20 << 2 << 1 << 7;
        QTest::newRow("20, eleventh") << 20 << 10 << 8 << 14;
        QTest::newRow("20, oldest") << 20 << 19 << 14 << 20;
        QTest::newRow("5, newest") << 5 << 0 << 1 << 5;
        QTest::newRow("5, oldest") << 5 << 4 << 1 << 5;
        QTest::newRow("1") << 1 << 0 << 1 << 1;
    }
    void stripWindow()
    {
        QFETCH(int, count);
        QFETCH(int, selected);
        const ClipText::Window window = ClipText::window(count, selected);
        QTEST(window.first + 1, "first");
        QTEST(window.last + 1, "last");
    }

    void selectedEntry_data()
    {
        QTest::addColumn<QVariant>("cycle");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("selected");
        QTest::newRow("no cycle") << QVariant() << 4 << 0;
        QTest::newRow("inside") << QVariant(2) << 4 << 2;
        QTest::newRow("past the end: the last") << QVariant(9) << 4 << 3;
        QTest::newRow("empty history") << QVariant(3) << 0 << 0;
    }
    void selectedEntry()
    {
        QFETCH(QVariant, cycle);
        QFETCH(int, count);
        QTEST(ClipText::selected(cycle.isValid() ? std::optional(cycle.toInt()) : std::nullopt, count), "selected");
    }

    // The overlay follows the history: one entry reads "1 of 1" on its one selected card; an
    // entry without an application has no source line; a shrinking history shows the last entry.
    void overlayCards()
    {
        auto store = storeWith({clip("only", QStringLiteral("Firefox"))});
        ClipCycleCards cards;
        cards.setStore(store.get());
        cards.setCycle(0);
        QCOMPARE(cards.cards().size(), 1);
        QCOMPARE(cards.cards()[0].number, 1);
        QVERIFY(cards.cards()[0].selected);
        QCOMPARE(cards.position(), "1 of 1");
        QVERIFY(cards.source().startsWith(QStringLiteral("from Firefox \u00B7 ")));

        auto many = storeWith({clip("a\nb"), clip("#ff0000"), clip("c")});
        cards.setStore(many.get());
        cards.setCycle(7);
        QCOMPARE(cards.position(), "3 of 3");
        QCOMPARE(cards.previewText(), "c");
        QCOMPARE(cards.source(), QString());
        cards.setCycle(1);
        QVERIFY(cards.preview().isColor);
        QCOMPARE(cards.preview().swatch, QColor(255, 0, 0));
        QCOMPARE(cards.cards()[0].text, "a b");
    }
};

HALVANE_TEST_GUI_MAIN(TestClipText)
#include "tst_cliptext.moc"
