/*
 * Checks how a set of packs turns into tabs, saved settings, wallpaper colours and the small notch
 * preview. Table-driven slots come in pairs: the `_data` slot fills named columns, and the slot
 * without the suffix fetches them by the same names and types. Cases that touch settings go
 * through the shared `m_defaults`, emptied before every case, and the apply cases build their own
 * NotchModel on it. Expected orders are partly written out and partly derived from the tab records
 * by the helpers below, so a change to the records moves the derived ones along with it.
 */
#include "Notch/NotchModel.h"
#include "Onboarding/MiniNotchStages.h"
#include "Onboarding/Pack.h"
#include "OwnDefaults.h"
#include "Support/Settings/NotchSettings.h"
#include "Support/Settings/OnboardingSettings.h"
#include "TestHome.h"

namespace {

// Keeps the list's order and any repeats, so a comparison of the result also notices a tab that
// comes twice.
QStringList keys(const QList<NotchTab>& list)
{
    QStringList out;
    for (const NotchTab& t : list)
        out << t.key();
    return out;
}

// The result follows the registry's order, not the model's `tabOrder()`, and leaves custom tabs
// out. That is why applyEveryday expects clipboard first here while its tab order starts with
// media.
QStringList visibleBuiltIns(const NotchModel& model)
{
    QStringList out;
    for (const NotchTab& t : NotchTab::builtIns())
        if (!model.hiddenTabs().contains(t.key()))
            out << t.key();
    return out;
}

// The packs' tabs in that order, each once: what choosing them brings, read from the records.
QStringList joined(std::initializer_list<Pack> packs)
{
    QStringList out;
    // The first pack to bring a key fixes its place, and later packs add only what is still
    // absent. With lists a, b and b, c the result is a, b, c.
    for (Pack pack : packs)
        for (const QString& key : keys(Packs::tabs(pack)))
            if (!out.contains(key))
                out << key;
    return out;
}

QColor alpha(QColor c, float a)
{
    c.setAlphaF(a);
    return c;
}

} // namespace

// Lets PackSet serve as a column type in the test tables. The macro specialises a Qt template, so
// it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(PackSet)

class TestPack : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row as well as before each plain test, so packs stored
    // by one row of saved() can't reach the next.
    void init() { m_defaults.reset(); }

    void tabsFor_data()
    {
        QTest::addColumn<PackSet>("packs");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("none") << PackSet{} << QStringList{};
        QTest::newRow("everyday") << PackSet{Pack::Everyday}
                                  << QStringList{"media", "clipboard", "shelf", "today", "tools"};
        QTest::newRow("creative+work") << PackSet{Pack::Creative, Pack::Work}
                                       << QStringList{"screenshots", "shelf", "tools", "clipboard", "media",
                                                      "today", "reminders", "later", "focus"};
        // The set names Everyday first, yet Developer's tabs lead: the order belongs to the packs,
        // not to how the set is written. Clipboard and tools stand ahead of media, so they take
        // their place from Developer, and Everyday adds just media, shelf and today.
        QTest::newRow("developer leads everyday")
            << PackSet{Pack::Everyday, Pack::Developer}
            << QStringList{"agents", "usage", "system", "clipboard", "tools", "media", "shelf", "today"};
        QTest::newRow("developer leads work") << PackSet{Pack::Work, Pack::Developer}
                                              << joined({Pack::Developer, Pack::Work});
        // Fixes the full precedence: Developer, Everyday, Creative, Work.
        QTest::newRow("all four") << PackSet{Pack::Everyday, Pack::Creative, Pack::Work, Pack::Developer}
                                  << joined({Pack::Developer, Pack::Everyday, Pack::Creative, Pack::Work});
    }
    // Every tab some pack brings, as the tabs' records say, comes with all four, once.
    void allFourBringEveryPackedTab()
    {
        QStringList packed;
        // A tab counts as packed when the first slot of its record is filled, so this relies on
        // records filling their slots from the front.
        for (const NotchTab& tab : NotchTab::builtIns())
            if (tab.record()->packs[0].list)
                packed << tab.key();
        QStringList all = keys(Packs::tabsFor({Pack::Everyday, Pack::Creative, Pack::Work, Pack::Developer}));
        // Order is left to the tabsFor rows. Sorting keeps duplicates, so a tab brought twice
        // would still make the lists differ.
        all.sort();
        packed.sort();
        QCOMPARE(all, packed);
    }
    void tabsFor()
    {
        QFETCH(PackSet, packs);
        QFETCH(QStringList, tabs);
        QCOMPARE(keys(Packs::tabsFor(packs)), tabs);
    }

    void saved_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("packs");
        QTest::newRow("absent") << QVariant() << QStringList{};
        // The unknown "games" and the second "work" drop out, and the rest comes back in the
        // packs' own order, everyday before work, though it was stored the other way round.
        QTest::newRow("repeats and strangers")
            << QVariant(QVariantList{"work", "games", "work", "everyday"}) << QStringList{"everyday", "work"};
        QTest::newRow("not an array") << QVariant(QStringLiteral("work")) << QStringList{};
        // A single element that isn't a string empties the whole result, whereas an unknown string
        // in the row above costs only itself.
        QTest::newRow("an element of another type") << QVariant(QVariantList{"work", 3}) << QStringList{};
        QTest::newRow("case and spaces count") << QVariant(QVariantList{"Work", " creative"}) << QStringList{};
    }
    void saved()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, packs);
        m_defaults->setValue(QStringLiteral("packs"), stored);
        QCOMPARE(Packs::rawList(Packs::saved(*m_defaults)), packs);
    }

    void applyEveryday()
    {
        NotchModel model{*m_defaults};
        // Everyday doesn't bring agents, so the final check on media shows that apply moved the
        // selection.
        model.setTab(*NotchTab::fromKey("agents"));
        Packs::apply({Pack::Everyday}, model, *m_defaults);
        QCOMPARE(m_defaults->get(Settings::packs), QStringList{"everyday"});
        QCOMPARE(visibleBuiltIns(model), (QStringList{"clipboard", "media", "shelf", "tools", "today"}));
        // The pack's tabs first, in its order, then every other tab in the registry's order.
        QStringList order{"media", "clipboard", "shelf", "today", "tools"};
        for (const QString& key : keys(NotchTab::builtIns()))
            if (!order.contains(key))
                order << key;
        QCOMPARE(model.tabOrder(), order);
        QCOMPARE(m_defaults->get(Settings::tabOrder), order);
        QCOMPARE(model.tabKey(), QStringLiteral("media"));
        // The store as another process reads it: the same packs back.
        QCOMPARE(Packs::saved(Defaults(m_defaults->filePath())), (PackSet{Pack::Everyday}));
    }

    void applyNothing()
    {
        NotchModel model{*m_defaults};
        model.setTab(*NotchTab::fromKey("media"));
        Packs::apply({}, model, *m_defaults);
        // Choosing no packs is stored as an empty list, which differs from the invalid QVariant of
        // a key that was never written.
        QCOMPARE(m_defaults->value("packs"), QVariant(QVariantList{}));
        QVERIFY(visibleBuiltIns(model).isEmpty());
        QCOMPARE(model.tabOrder(), keys(NotchTab::builtIns()));
        // The selected tab was hidden, so the model fell back to agents; nothing else selected it.
        QCOMPARE(model.tabKey(), QStringLiteral("agents"));
    }

    void reapplyKeepsCustomHiddenButDropsTheirOrder()
    {
        NotchModel model{*m_defaults};
        // Hidden keys of custom tabs must survive apply, while media, hidden just below, must
        // reappear because Everyday brings it.
        model.setHiddenKey("custom:weather", true);
        model.setHiddenKey("media", true); // the user's own change in the settings
        model.setOrder({NotchTab::custom("weather"), NotchTab::custom("stocks"), *NotchTab::fromKey("system")});
        Packs::apply({Pack::Everyday}, model, *m_defaults);
        QVERIFY(model.hiddenTabs().contains("custom:weather"));
        QVERIFY(!model.hiddenTabs().contains("media"));
        QVERIFY(!model.tabOrder().contains("custom:weather"));
        QVERIFY(!model.tabOrder().contains("custom:stocks"));
        // The stored order named one built-in and two custom tabs. Apply replaces it whole, so its
        // length is that of the registry again.
        QCOMPARE(model.tabOrder().size(), NotchTab::builtIns().size());
    }

    void wallpaper_data()
    {
        QTest::addColumn<PackSet>("packs");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::newRow("none") << PackSet{}
                              << QList<QColor>{QColor::fromRgbF(0.15f, 0.15f, 0.15f),
                                               QColor::fromRgbF(0.3f, 0.3f, 0.3f)};
        // A dark base comes first, then one tint per pack at 0.7 opacity, in the same precedence
        // as the tabs: Developer before Everyday. Without packs, the row above, there are two
        // greys and no tint.
        QTest::newRow("everyday+developer")
            << PackSet{Pack::Everyday, Pack::Developer}
            << QList<QColor>{QColor::fromRgbF(0.08f, 0.08f, 0.08f), alpha(Packs::tint(Pack::Developer), 0.7f),
                             alpha(Packs::tint(Pack::Everyday), 0.7f)};
        QTest::newRow("work+creative")
            << PackSet{Pack::Work, Pack::Creative}
            << QList<QColor>{QColor::fromRgbF(0.08f, 0.08f, 0.08f), alpha(Packs::tint(Pack::Creative), 0.7f),
                             alpha(Packs::tint(Pack::Work), 0.7f)};
    }
    void wallpaper()
    {
        QFETCH(PackSet, packs);
        QFETCH(QList<QColor>, colours);
        QCOMPARE(Packs::wallpaper(packs), colours);
    }

    void miniStages_data()
    {
        QTest::addColumn<MiniNotchStages::Stage>("stage");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("bottomRadius");
        QTest::addColumn<double>("shadow");
        using S = MiniNotchStages::Stage;
        QTest::newRow("idle") << S::Idle << QStringList{} << "idle" << QSizeF(86, 22) << 8.0 << 0.0;
        QTest::newRow("music") << S::Music << QStringList{} << "music" << QSizeF(180, 22) << 8.0 << 0.0;
        QTest::newRow("alert") << S::Alert << QStringList{} << "alert" << QSizeF(180, 22) << 8.0 << 0.0;
        QTest::newRow("drop") << S::Drop << QStringList{} << "drop" << QSizeF(330, 132) << 16.0 << 0.5;
        QTest::newRow("opened") << S::Opened << QStringList{} << "opened" << QSizeF(330, 132) << 16.0 << 0.5;
        QTest::newRow("open, empty") << S::Open << QStringList{} << "open" << QSizeF(330, 132) << 16.0 << 0.5;
        // The key is the stage's name followed by the tab keys with nothing between them: "open" +
        // "media" + "custom:abc". A different tab list thus gives the open stage a different key.
        QTest::newRow("open, custom tab") << S::Open << QStringList{"media", "custom:abc"}
                                          << "openmediacustom:abc" << QSizeF(330, 132) << 16.0 << 0.5;
    }
    void miniStages()
    {
        QFETCH(MiniNotchStages::Stage, stage);
        QFETCH(QStringList, tabs);
        QFETCH(QString, key);
        QFETCH(QSizeF, size);
        QFETCH(double, bottomRadius);
        QFETCH(double, shadow);
        QCOMPARE(MiniNotchStages::stageKey(stage, tabs), key);
        const auto g = MiniNotchStages::geometry(stage);
        QCOMPARE(QSizeF(g.width, g.height), size);
        QCOMPARE(g.bottomRadius, bottomRadius);
        QCOMPARE(g.shadow, shadow);
        // The content is 12 narrower than the notch at every stage, so 86 leaves 74 and 330 leaves
        // 318.
        QCOMPARE(g.contentWidth, g.width - 12);
    }

    void miniBar_data()
    {
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("highlight");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("highlighted");
        // Taken from the registry, so the rows below depend on its order: later must stay at index
        // 3 and system beyond the first nine.
        const QStringList twelve = keys(NotchTab::builtIns());
        QTest::newRow("twelve show nine, first highlighted") << twelve << QString() << 9 << 0;
        QTest::newRow("highlight among them") << twelve << "later" << 9 << 3;
        // The highlight is looked up in the shortened bar, not in the full list, so a tab cut off
        // by the limit of nine gives -1 just like one that was never there.
        QTest::newRow("highlight past the ninth") << twelve << "system" << 9 << -1;
        QTest::newRow("highlight not in the list") << QStringList{"media", "shelf"} << "agents" << 2 << -1;
        QTest::newRow("empty") << QStringList{} << QString() << 0 << -1;
    }
    void miniBar()
    {
        QFETCH(QStringList, tabs);
        QFETCH(QString, highlight);
        QFETCH(int, shown);
        QFETCH(int, highlighted);
        const QStringList bar = MiniNotchStages::barTabs(tabs);
        QCOMPARE(bar.size(), shown);
        // The bar has to be an unchanged prefix of the tabs; the right count with other tabs or
        // another order fails here.
        QCOMPARE(bar, tabs.mid(0, shown));
        QCOMPARE(MiniNotchStages::highlightIndex(bar, highlight), highlighted);
    }

private:
    // Each reset replaces the Defaults object behind this, so models built on it are locals of a
    // single case and are gone before the next init().
    OwnDefaults m_defaults;
};

HALVANE_TEST_GUI_MAIN(TestPack)
#include "tst_pack.moc"
