/*
 * Checks the state NotchModel holds for the notch: selected tab, visible and hidden tabs, tab
 * order, scale, style and the short flash message. Tabs are written as string keys in the tables
 * and converted by tabs() and keys(). Settings live in the shared Defaults, so several tests
 * change one model and then build another to prove that the value was stored. Because that store
 * outlives a model, init() clears the four keys before every run. ManualClock replaces real
 * timers, so the flash tests need no waiting and choose which timer fires first.
 */
#include "Notch/NotchModel.h"
#include "Notch/NotchStyle.h"
#include "Notch/NotchTabKind.h"
#include "Support/Defaults.h"
#include "TestHome.h"

#include <QSignalSpy>

namespace {

using Kind = NotchTab::Kind;

// Dereferences the result of fromKey() without a check, so every key in a table has to be a valid
// one. An unknown key such as "Agents" yields an empty result.
QList<NotchTab> tabs(const QStringList& keys)
{
    QList<NotchTab> out;
    for (const QString& k : keys)
        out << *NotchTab::fromKey(k);
    return out;
}

// The reverse of tabs(). Comparing string lists makes a failed check show readable keys.
QStringList keys(const QList<NotchTab>& list)
{
    QStringList out;
    for (const NotchTab& t : list)
        out << t.key();
    return out;
}

// Captures the model's delayed jobs so a test decides when each one runs.
struct ManualClock {
    // Holds the delay in milliseconds and the job, in the order they were scheduled. Nothing runs
    // until a test calls the second member itself.
    QList<std::pair<int, std::function<void()>>> jobs;
    NotchModel::Scheduler scheduler()
    {
        // The returned function keeps a pointer to this clock. The tests declare the clock before
        // the model, so it is destroyed after it and the pointer stays valid for the life of the
        // model.
        return [this](int ms, std::function<void()> job) { jobs.append({ms, std::move(job)}); };
    }
};

// Covers the settings these tests write. A test that stores something under a further key has to
// add it here, or the value would leak into later tests.
void clearSettings()
{
    for (const char* key : {"notchScale", "notchStyle", "hiddenTabs", "tabOrder"})
        Defaults::shared().remove(QString::fromLatin1(key));
}

} // namespace

class TestNotchModel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() before each test function and before each row of a table, so a row
    // starts without values left by the previous one.
    void init() { clearSettings(); }

    void tabKeys()
    {
        QCOMPARE(NotchTab::builtIns().size(), 12);
        QCOMPARE(keys(NotchTab::builtIns()),
                 QStringList({"agents", "usage", "clipboard", "later", "reminders", "media", "shelf", "screenshots",
                              "tools", "focus", "today", "system"}));
        // A custom tab gets its key from the prefix "custom:" and its id, "custom:weather" here.
        // The id also serves as the title, and the symbol is a general one.
        const NotchTab custom = NotchTab::custom(QStringLiteral("weather"));
        QCOMPARE(custom.key(), QStringLiteral("custom:weather"));
        QCOMPARE(custom.title(), QStringLiteral("weather"));
        QCOMPARE(custom.symbol(), QStringLiteral("puzzlepiece.extension"));
        QVERIFY(*NotchTab::fromKey(QStringLiteral("custom:weather")) == custom);
        QVERIFY(!(custom == NotchTab::custom(QStringLiteral("stocks"))));
        QCOMPARE(NotchTab(Kind::Media).title(), QStringLiteral("Now Playing"));
        // Keys are matched with their exact case: "agents" is a tab, "Agents" is not.
        QVERIFY(!NotchTab::fromKey(QStringLiteral("Agents")));
    }

    void step_data()
    {
        QTest::addColumn<QStringList>("visible");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        const QStringList three{"agents", "usage", "shelf"};
        QTest::newRow("right") << three << "agents" << 1 << "usage";
        QTest::newRow("left") << three << "usage" << -1 << "agents";
        QTest::newRow("last, no wrap") << three << "shelf" << 1 << "shelf";
        QTest::newRow("first, no wrap") << three << "agents" << -1 << "agents";
        // A selection outside the visible list has no position to step from, so the step lands on
        // the first visible tab. The direction does not matter: this row steps left and the next
        // one steps right.
        QTest::newRow("not visible goes first") << three << "later" << -1 << "agents";
        QTest::newRow("not visible, forward") << QStringList{"usage", "shelf"} << "later" << 1 << "usage";
        // With no tabs to step to, the selection stays as it is, even though it is not visible
        // itself.
        QTest::newRow("nothing visible") << QStringList{} << "later" << 1 << "later";
    }

    void step()
    {
        QFETCH(QStringList, visible);
        QFETCH(QString, selected);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        NotchModel model{Defaults::shared()};
        // Selects before the visible list is set, which lets a row start from a tab that is not in
        // the list.
        model.setTab(*NotchTab::fromKey(selected));
        model.setVisibleTabs(tabs(visible));
        model.step(offset);
        QCOMPARE(model.tabKey(), expected);
    }

    void direction_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("expected"); // 0: left as it was
        QTest::newRow("moves right") << "shelf"
                                     << "today" << 1;
        QTest::newRow("moves left") << "today"
                                    << "agents" << -1;
        // Both ends of a move must be visible to give it a direction. If either is missing, as in
        // this row and the next, the previous direction remains.
        QTest::newRow("target not visible") << "today"
                                            << "usage" << 0;
        QTest::newRow("source not visible") << "usage"
                                            << "agents" << 0;
    }

    void direction()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, expected);
        // Runs each row from both starting directions. With a single one, a model that kept the
        // old direction could not be told from one that happened to set the same value.
        for (const int before : {1, -1}) {
            NotchModel model{Defaults::shared()};
            model.setVisibleTabs(tabs({"agents", "shelf", "today"}));
            // A new model starts with direction 1. Moving from Today at index 2 to Agents at index
            // 0 turns it to -1.
            if (before < 0) { // a visible move to the left first
                model.setTab(NotchTab(Kind::Today));
                model.setTab(NotchTab(Kind::Agents));
            }
            QCOMPARE(model.tabDirection(), before);
            // Emptying the visible list lets the next setTab() place the selection without
            // touching the direction just prepared.
            model.setVisibleTabs({});
            model.setTab(*NotchTab::fromKey(from)); // untracked: leaves the direction alone
            model.setVisibleTabs(tabs({"agents", "shelf", "today"}));
            model.select(*NotchTab::fromKey(to));
            QCOMPARE(model.tabKey(), to);
            QCOMPARE(model.tabDirection(), expected == 0 ? before : expected);
        }
    }

    void selectingSelectedTabDoesNothing()
    {
        NotchModel model{Defaults::shared()};
        // A new model already has Agents selected, so selecting it again must emit no signal.
        QSignalSpy spy(&model, &NotchModel::tabChanged);
        model.select(NotchTab(Kind::Agents));
        QCOMPARE(spy.count(), 0);
    }

    void hidden_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("hide");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hiding the selected tab selects agents") << "shelf"
                                                                << "shelf"
                                                                << "agents";
        // Agents is the tab the model falls back to, so hiding it while it is selected has nowhere
        // else to go. It is recorded as hidden and stays selected.
        QTest::newRow("hiding agents while selected keeps it") << "agents"
                                                               << "agents"
                                                               << "agents";
        QTest::newRow("hiding another tab") << "shelf"
                                            << "usage"
                                            << "shelf";
    }

    void hidden()
    {
        QFETCH(QString, selected);
        QFETCH(QString, hide);
        QFETCH(QString, expected);
        {
            // The inner block destroys this model before the next one is built, so what follows
            // can come from the stored settings alone.
            NotchModel model{Defaults::shared()};
            model.setTab(*NotchTab::fromKey(selected));
            model.setHidden(*NotchTab::fromKey(hide), true);
            QCOMPARE(model.tabKey(), expected);
            QVERIFY(model.hiddenTabs().contains(hide));
        }
        NotchModel reloaded{Defaults::shared()}; // persisted
        // Compares the whole set, so an extra hidden tab would fail the test as well as a missing
        // one.
        QCOMPARE(reloaded.hiddenTabs(), QSet<QString>{hide});
        reloaded.setHidden(*NotchTab::fromKey(hide), false);
        QVERIFY(NotchModel(Defaults::shared()).hiddenTabs().isEmpty());
    }

    void ordered_data()
    {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        const QStringList input{"agents", "usage", "shelf"};
        QTest::newRow("no order") << QStringList{} << input << input;
        // Tabs named in the order come first and the others follow in their input sequence: with
        // "shelf, agents" stored, "usage" ends up last.
        QTest::newRow("user order first")
            << QStringList{"shelf", "agents"} << input << QStringList{"shelf", "agents", "usage"};
        // The key "custom:gone" matches no input tab and adds nothing to the result. It still
        // stays in the stored order, since ordered() expects tabOrder() to return the full list.
        QTest::newRow("unknown keys ignored")
            << QStringList{"custom:gone", "usage"} << input << QStringList{"usage", "agents", "shelf"};
        QTest::newRow("custom tabs") << QStringList{"custom:b", "agents"}
                                     << QStringList{"agents", "custom:a", "custom:b"}
                                     << QStringList{"custom:b", "agents", "custom:a"};
    }

    void ordered()
    {
        QFETCH(QStringList, order);
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        {
            NotchModel model{Defaults::shared()};
            model.setOrder(tabs(order));
        }
        NotchModel model{Defaults::shared()}; // read back from the settings
        QCOMPARE(model.tabOrder(), order);
        QCOMPARE(keys(model.ordered(tabs(input))), expected);
    }

    void repeatedKeyInStoredOrderFirstWins()
    {
        // Writes the setting directly, as a stored list may contain repeats. The first "usage"
        // gives it rank 0, ahead of "shelf" at rank 1; if the last one counted, "shelf" would come
        // first.
        Defaults::shared().setValue(QStringLiteral("tabOrder"), QStringList{"usage", "shelf", "usage"});
        NotchModel model{Defaults::shared()};
        QCOMPARE(
            keys(model.ordered(tabs({"agents", "shelf", "usage"}))), QStringList({"usage", "shelf", "agents"}));
    }

    void persistedValues_data()
    {
        QTest::addColumn<QVariant>("scale");
        QTest::addColumn<QVariant>("style");
        QTest::addColumn<double>("expectedScale");
        QTest::addColumn<QColor>("expectedColor");
        QTest::newRow("absent") << QVariant() << QVariant() << 1.0 << QColor(Qt::black);
        QTest::newRow("stored") << QVariant(1.15) << QVariant(QStringLiteral("midnight")) << 1.15
                                << NotchStyle::all().at(2).color;
        // A value of the wrong type is treated like a missing one, so the scale falls back to 1.0
        // and the color to black.
        QTest::newRow("wrong types") << QVariant(QStringLiteral("big")) << QVariant(3) << 1.0 << QColor(Qt::black);
        QTest::newRow("unknown style draws black")
            << QVariant(0.9) << QVariant(QStringLiteral("neon")) << 0.9 << QColor(Qt::black);
    }

    void persistedValues()
    {
        QFETCH(QVariant, scale);
        QFETCH(QVariant, style);
        QFETCH(double, expectedScale);
        QFETCH(QColor, expectedColor);
        // An invalid QVariant means that the setting is to be absent. Storing it anyway would test
        // an empty value instead of a missing key.
        if (scale.isValid())
            Defaults::shared().setValue(QStringLiteral("notchScale"), scale);
        if (style.isValid())
            Defaults::shared().setValue(QStringLiteral("notchStyle"), style);
        NotchModel model{Defaults::shared()};
        QCOMPARE(model.scale(), expectedScale);
        QCOMPARE(model.openColor(), expectedColor);
        // The margins of 80 and 50 do not grow with the scale. At 1.15 the width is 680 * 1.15 +
        // 80 = 862 and the height is 300 * 1.15 + 50 = 395.
        QCOMPARE(model.windowSize(), QSizeF(680 * expectedScale + 80, 300 * expectedScale + 50));
    }

    void scaleAndStyleWriteBack()
    {
        NotchModel model{Defaults::shared()};
        model.setScale(1.2);
        model.setStyle(QStringLiteral("plum"));
        QCOMPARE(Defaults::shared().value(QStringLiteral("notchScale")).toDouble(), 1.2);
        QCOMPARE(NotchModel(Defaults::shared()).style(), QStringLiteral("plum"));

        // Outside the setting's own range and words: refused where written, nothing changes.
        QSignalSpy scaled(&model, &NotchModel::scaleChanged);
        // 0.49 and 2.01 lie just outside the range and 7.0 far outside. A refused value is
        // dropped, not clamped: the scale stays at 1.2 and no signal is sent. The upper limit
        // itself is allowed, as the last lines of this test show.
        for (double scale : {0.49, 2.01, 7.0})
            model.setScale(scale);
        model.setStyle(QStringLiteral("neon"));
        QCOMPARE(scaled.count(), 0);
        QCOMPARE(model.scale(), 1.2);
        QCOMPARE(Defaults::shared().value(QStringLiteral("notchScale")).toDouble(), 1.2);
        QCOMPARE(model.style(), QStringLiteral("plum"));
        QCOMPARE(Defaults::shared().value(QStringLiteral("notchStyle")).toString(), QStringLiteral("plum"));
        model.setScale(2);
        QCOMPARE(Defaults::shared().value(QStringLiteral("notchScale")).toDouble(), 2.0);
    }

    void newerFlashIsNotCutShort()
    {
        ManualClock clock;
        NotchModel model{Defaults::shared()};
        // Has to be set before the first flash, or that flash would go to the default scheduler
        // and the clock would hold no job for it.
        model.setScheduler(clock.scheduler());
        model.flash(QStringLiteral("lock.fill"), QStringLiteral("cmux"), QStringLiteral("one"), 2.0);
        model.flash(QStringLiteral("lock.fill"), QStringLiteral("cmux"), QStringLiteral("two"), 2.0);
        QCOMPARE(clock.jobs.size(), 2);
        // The duration is given in seconds and scheduled in milliseconds, so 2.0 becomes 2000.
        QCOMPARE(clock.jobs.at(0).first, 2000);
        clock.jobs.at(0).second(); // the first flash's timer: must not clear the second flash
        QVERIFY(model.flashMessage());
        QCOMPARE(model.flashMessage()->detail, QStringLiteral("two"));
        // The second timer belongs to the message now showing, so this one does clear it.
        clock.jobs.at(1).second();
        QVERIFY(!model.flashMessage());
    }

    void flashIdsAreFresh()
    {
        ManualClock clock;
        NotchModel model{Defaults::shared()};
        model.setScheduler(clock.scheduler());
        model.flash(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), 1);
        const QString first = model.flashMessage()->id;
        // Repeats the same content on purpose. The id must differ all the same, because a timer or
        // a view has nothing else to tell two identical messages apart.
        model.flash(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), 1);
        QVERIFY(model.flashMessage()->id != first);
    }
};

HALVANE_TEST_MAIN(TestNotchModel)
#include "tst_notchmodel.moc"
