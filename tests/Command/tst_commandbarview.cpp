// The command bar's view, live on the off-screen platform: empty states, section headers, the
// keys of its field, hover and Return, the row tiles and the caret.

#include "CommandFixtures.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Widgets/ClipboardStore.h"
#include "Notch/NotchTabKind.h"
#include "Support/Defaults.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickWindow>

namespace {

// Drives the command bar's QML view against one shared store with a fixed clock, and checks what
// its items show and what keys and mouse do to that store. Each test calls show, which opens the
// store with a query and then loads the view. The test then finds items by object name and
// compares their properties with the store's state. The host adds a clipboard store to the plain
// one, so that clips can appear among the rows. Host and store outlive the single tests, so a test
// has to put back state that others rely on, such as the selected tab.
class ClipHost : public ModelHost {
public:
    ClipboardStore clips{Defaults::shared()};
    ClipboardStore* clipboard() override { return &clips; }
};

} // namespace

class TestCommandBarView : public QObject {
    Q_OBJECT

    ClipHost m_host;
    // Declared after m_host, so the host exists before the store and outlives it. The clock is
    // fixedNow, so the age of a remembered run is the same in every test run.
    CommandStore m_store{Defaults::shared(), [this] { return &m_host; }, [] { return fixedNow(); }};

    // The store is opened before the view is loaded, so the view starts with the query and its
    // results in place. The caller owns the view, which goes away at the end of the test.
    std::unique_ptr<QQuickView> show(const QString& query)
    {
        m_store.open(query);
        return ViewHarness::show("Command/CommandBarView", {656, 240});
    }

    // An item without a text property adds an empty string instead of being left out, so the list
    // has one element for each item found.
    static QStringList texts(QQuickItem* root, const QString& name)
    {
        QStringList out;
        for (QQuickItem* item : ViewHarness::items(root, name))
            out << item->property("text").toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        ViewHarness::registerStore(&m_host.notch);
        ViewHarness::registerStore(&m_store);
    }

    // Runs before each test and each data row. Clearing the usage matters because remembered runs
    // change the order and fill the list of an empty query.
    void init()
    {
        QmlWarnings::failTest();
        storeUsage(QJsonValue::Undefined);
    }

    void emptyStates()
    {
        // With an empty query and no remembered runs there are no rows, so the prompt shows. An
        // unmatched query is quoted back in the message, and a query with matches leaves no empty
        // state at all.
        auto view = show("");
        QVERIFY(view);
        QCOMPARE(texts(view->rootObject(), "emptyState"), QStringList{QString("Start typing\u2026")});
        m_store.setQuery("zzz");
        QCOMPARE(texts(view->rootObject(), "emptyState"), QStringList{QString("Nothing matches \u201czzz\u201d")});
        m_store.setQuery("conv");
        QVERIFY(texts(view->rootObject(), "emptyState").isEmpty());
    }

    // The answer row has no header; a group that comes back after another gets its own again.
    void sectionHeaders()
    {
        auto view = show("15% of 240");
        QVERIFY(view);
        QTRY_COMPARE(ViewHarness::items(view->rootObject(), "commandRow").size(), 1);
        QVERIFY(texts(view->rootObject(), "sectionHeader").isEmpty());

        // Nine runs at the fixed time reach the boost's cap of 20, which lifts Settings above the
        // tabs matching "s". The other actions stay below those tabs, so the Actions group appears
        // twice.
        storeUsage(QJsonObject{{"action:settings", QJsonArray{9, fixedNowSeconds()}}});
        CommandStore used{Defaults::shared(), [this] { return &m_host; }, [] { return fixedNow(); }};
        used.setQuery("s");
        QStringList headers;
        // Rows without a header are skipped, so the list holds one name for each change of group.
        for (int i = 0; i < used.count(); ++i)
            if (const QString h = CommandResultList::header(used.results(), i); !h.isEmpty())
                headers << h;
        QCOMPARE(headers.mid(0, 3), (QStringList{"Actions", "Tabs", "Actions"}));

        // Three Convert actions match by title and Quick Tools by a keyword, which gives exactly
        // the two groups compared below. Only the first header has no space above it.
        m_store.setQuery("conv");
        QTRY_VERIFY(!ViewHarness::items(view->rootObject(), "sectionHeader").isEmpty());
        const QList<QQuickItem*> shown = ViewHarness::items(view->rootObject(), "sectionHeader");
        QCOMPARE(shown.first()->property("text").toString(), QString("ACTIONS"));
        QCOMPARE(shown.first()->property("topPadding").toReal(), 0.0);
        QCOMPARE(shown.at(1)->property("text").toString(), QString("TABS"));
        QCOMPARE(shown.at(1)->property("topPadding").toReal(), 5.0);
    }

    // The groups travel as ints and are cast back in headerRule. An empty string in the second
    // column stands for a row that has no header.
    void headerRule_data()
    {
        using G = CommandItem::Group;
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("answer, then its neighbour's header")
            << QList<int>{int(G::Answer), int(G::Tab), int(G::Tab)} << QStringList{"", "Tabs", ""};
        QTest::newRow("a group that comes back")
            << QList<int>{int(G::Action), int(G::Tab), int(G::Action)} << QStringList{"Actions", "Tabs", "Actions"};
    }

    void headerRule()
    {
        QFETCH(QList<int>, groups);
        QFETCH(QStringList, headers);
        QList<CommandItem> items;
        // Only the group differs between these entries, so nothing else can decide the header.
        for (int g : groups)
            items << CommandItem{"x", CommandItem::Group(g), "x", {}, {}, {}, {}, {}, {}};
        QStringList got;
        for (int i = 0; i < items.size(); ++i)
            got << CommandResultList::header(items, i);
        QCOMPARE(got, headers);
    }

    // Tab is Down and keeps the focus in the field; Up from the first row wraps to the last.
    void keys()
    {
        auto view = show("conv");
        QVERIFY(view);
        QQuickItem* field = ViewHarness::item(view->rootObject(), "commandField");
        QVERIFY(field);
        // Key events go to the item with active focus, so the keys sent before this point would
        // miss the field.
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(view.get(), Qt::Key_Tab);
        QCOMPARE(m_store.selected(), 1);
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(view.get(), Qt::Key_Down);
        QCOMPARE(m_store.selected(), 2);
        // From row 2 the three presses lead to 1, then 0, then around to the last row.
        QTest::keyClick(view.get(), Qt::Key_Up);
        QTest::keyClick(view.get(), Qt::Key_Up);
        QTest::keyClick(view.get(), Qt::Key_Up);
        QCOMPARE(m_store.selected(), m_store.count() - 1);
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QVERIFY(!m_store.isOpen());
    }

    void hoverThenReturnRunsTheHoveredRow()
    {
        auto view = show("conv");
        QVERIFY(view);
        QCOMPARE(m_store.results().value(3).title, QString("Quick Tools"));
        QTRY_VERIFY(ViewHarness::items(view->rootObject(), "commandRow").size() >= 4);
        QQuickItem* target = nullptr;
        // The row is found by its title because the order in which the harness returns items need
        // not be the order of the list.
        for (QQuickItem* row : ViewHarness::items(view->rootObject(), "commandRow"))
            if (row->property("title").toString() == "Quick Tools")
                target = row;
        QVERIFY(target);
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        // The pointer is first placed 40 units above the centre and then moved onto it, so the
        // selection follows a real movement into the row.
        QTest::mouseMove(view.get(), centre - QPoint(0, 40));
        QTest::mouseMove(view.get(), centre);
        QTRY_COMPARE(m_store.selected(), 3);
        QTest::keyClick(view.get(), Qt::Key_Return);
        QVERIFY(!m_store.isOpen());
        QCOMPARE(m_host.notch.tab(), NotchTab(NotchTab::Kind::Tools));
        // The host is shared with the other tests, so the tab chosen by this run is put back.
        m_host.notch.select(NotchTab::Kind::Agents);
    }

    void whiteTintsSitOnGrey()
    {
        auto view = show("agents");
        QVERIFY(view);
        QList<QQuickItem*> tiles;
        // The assignment sits inside the retried condition, so the list that passed the check is
        // the one used below.
        QTRY_VERIFY(!(tiles = ViewHarness::items(view->rootObject(), "tile")).isEmpty());
        QCOMPARE(tiles.first()->property("tint").value<QColor>(), QColor("#8e8e93"));
        const QColor symbol = ViewHarness::items(view->rootObject(), "tileSymbol").first()->property("tint").value<QColor>();
        // QCOMPARE compares floats approximately, which absorbs the rounding of QColor's 16-bit
        // channels.
        QCOMPARE(symbol.alphaF(), 0.85f);
        m_store.setQuery("conv");
        // The tiles are looked up again on each try, because a new query may replace the row
        // items. This first row keeps its entry's own tint.
        QTRY_COMPARE(ViewHarness::items(view->rootObject(), "tile").first()->property("tint").value<QColor>(),
                     m_store.results().first().tint);
    }

    // The bar opened by a typed character leaves the caret after it, nothing selected.
    void caretAfterTheFirstCharacter()
    {
        auto view = show("c");
        QVERIFY(view);
        auto* field = ViewHarness::item(view->rootObject(), "commandField");
        // Judged once the bar has given the field the keys, as it does on opening.
        QTRY_VERIFY(field->hasActiveFocus());
        QTRY_COMPARE(field->property("cursorPosition").toInt(), 1);
        QCOMPARE(field->property("selectedText").toString(), QString());
        // Shows that typing carries on after the first character: with "c" selected the query
        // would become "o", and with the caret in front of it "oc".
        QTest::keyClick(view.get(), 'o');
        QCOMPARE(m_store.query(), QString("co"));
    }

    // Markup can come in from the clipboard and from the typed query. Both have to appear letter
    // for letter, in a row title as in the empty state.
    void outsideTextIsPlain()
    {
        QGuiApplication::clipboard()->setText("<b>x</b>");
        m_host.clips.poll();
        QCOMPARE(m_host.clips.items().value(0).text, QString("<b>x</b>"));
        auto view = show("<b>");
        QVERIFY(view);
        QTRY_VERIFY(texts(view->rootObject(), "rowTitle").contains("<b>x</b>"));
        // The format is checked on each title shown, since a string comparison alone would pass
        // even if the tags were rendered as bold text.
        for (QQuickItem* title : ViewHarness::items(view->rootObject(), "rowTitle"))
            QCOMPARE(title->property("textFormat").toInt(), int(Qt::PlainText));
        m_store.setQuery("<i>zz");
        QCOMPARE(texts(view->rootObject(), "emptyState"), QStringList{QString("Nothing matches \u201c<i>zz\u201d")});
        QCOMPARE(ViewHarness::item(view->rootObject(), "emptyState")->property("textFormat").toInt(), int(Qt::PlainText));
    }
};

HALVANE_TEST_GUI_MAIN(TestCommandBarView)
#include "tst_commandbarview.moc"
