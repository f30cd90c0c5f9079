// The Later tab off screen: the empty state, rows pinned, tagged and expanded, no matches,
// saving what is typed, and the hot key's request to focus the field.
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "QuickItems.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Widgets/BrowserTabs.h"
#include "Widgets/LaterStore.h"

#include <QDir>
#include <QFile>
#include <QQuickView>

namespace {

QString text(QQuickItem* root, const char* name)
{
    QQuickItem* item = ViewHarness::item(root, QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("<hidden>");
}

QStringList chipTitles(QQuickItem* root)
{
    QStringList out;
    for (QQuickItem* chip : ViewHarness::items(root, QStringLiteral("laterChip")))
        out << chip->property("title").toString();
    return out;
}

// The list's rows from the top, each as the item its delegate made, once none of them is sliding
// any more (two readings with a frame drawn between them agree).
QList<QQuickItem*> restingRows(QQuickItem* root)
{
    QList<QQuickItem*> rows;
    QList<qreal> last;
    for (int i = 0; i < 40; ++i) {
        waitWithFrame(50);
        rows.clear();
        QList<qreal> places;
        QQuickItem* list = ViewHarness::item(root, QStringLiteral("laterList"));
        const QList<QQuickItem*> made = list ? list->property("contentItem").value<QQuickItem*>()->childItems() : QList<QQuickItem*>{};
        for (QQuickItem* item : made) {
            if (!item->isVisible() || item->property("itemId").toString().isEmpty())
                continue;
            rows << item;
            places << item->y() << item->opacity() << item->x();
        }
        if (places == last)
            break;
        last = places;
    }
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
    return rows;
}

// A system whose browser's tabs can be read; nothing is asked of it here.
class ReadableTabs final : public BrowserTabs {
public:
    bool canReadTabs() const override { return true; }
    std::optional<QString> target() const override { return QStringLiteral("Firefox"); }
    std::expected<QList<Tab>, QString> readTabs(const QString&, bool) override { return QList<Tab>{}; }
    void closeTabs(const QString&, const QList<Tab>&) override { }
};

} // namespace

class TestLaterView : public QObject {
    Q_OBJECT

    QDateTime m_now = QDateTime::currentDateTimeUtc().addDays(-1);
    NotchModel m_model{Defaults::shared()};
    std::unique_ptr<LaterStore> m_store;

    std::optional<LaterItem> add(const QString& text)
    {
        m_now = m_now.addSecs(60);
        return m_store->add(text, QStringLiteral("typed"));
    }

    std::unique_ptr<QQuickView> show() { return ViewHarness::show("Later/LaterView", QSize(656, 240)); }

private slots:
    void init()
    {
        QmlWarnings::failTest();
        QDir().mkpath(Paths::root());
        QFile::remove(LaterStore::file());
        m_store = std::make_unique<LaterStore>(Defaults::shared(), [this] { return m_now; });
        m_store->load();
        ViewHarness::stores() = {m_store.get(), &m_model};
        m_model.setFocusLaterInput(false);
        m_model.setOpenedByHotkey(false);
    }

    // Without a way to read browser tabs, the empty state doesn't offer the hot key's capture.
    void empty()
    {
        const auto window = show();
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QQuickItem* empty = ViewHarness::item(root, "laterEmpty");
        QVERIFY(empty);
        QCOMPARE(empty->property("title").toString(), "Park things for later");
        QCOMPARE(empty->property("detail").toString(),
                 "Drag links or text onto the notch, or type a note, idea or link above. Add #tags to group them.");
        QVERIFY(!ViewHarness::item(root, "laterBrowserMenu"));
        QCOMPARE(chipTitles(root), QStringList({"All", "Links", "Notes"}));
        QVERIFY(ViewHarness::drawn(window->grabWindow()) > 0.03);
    }

    void rows()
    {
        add(QStringLiteral("https://www.example.com/a #read"));
        const auto pinned = add(QStringLiteral("pinned idea #work #home"));
        m_store->togglePin(*pinned);
        add(QStringLiteral("long note\nsecond line"));
        const auto window = show();
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QCOMPARE(ViewHarness::texts(root, "laterTitle"),
                 QStringList({"pinned idea", "long note", "https://www.example.com/a"}));
        QCOMPARE(ViewHarness::items(root, "laterPin").size(), 1);
        QCOMPARE(ViewHarness::texts(root, "laterLead"), QStringList({"Note", "second line", "example.com"}));
        QCOMPARE(ViewHarness::texts(root, "laterLetter"), QStringList({"E"}));
        QCOMPARE(chipTitles(root), QStringList({"All", "Links", "Notes", "#home", "#read", "#work"}));
        QCOMPARE(ViewHarness::items(root, "laterTag").size(), 3);

        // A click on a note shows its whole text.
        QVERIFY(!ViewHarness::item(root, "laterFullText"));
        ViewHarness::click(window.get(), ViewHarness::items(root, "laterTitle").at(1));
        QTRY_VERIFY(ViewHarness::item(root, "laterFullText"));
        QCOMPARE(ViewHarness::items(root, "laterFullText").size(), 1);
        QVERIFY(ViewHarness::drawn(window->grabWindow()) > 0.05);
    }

    // Typing searches; nothing found offers to save; Return saves, says so and shows the tag.
    void typeSearchAndSave()
    {
        add(QStringLiteral("older note"));
        const auto window = show();
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        ViewHarness::click(window.get(), ViewHarness::item(root, "laterField"));
        for (const QChar c : QStringLiteral("buy milk #home"))
            QTest::keyClick(window.get(), c.toLatin1());
        QTRY_COMPARE(text(root, "laterNoMatch"), "No matches. Press \u21B5 to save \u201Cbuy milk #home\u201D.");
        QVERIFY(ViewHarness::item(root, "laterSaveHint"));
        QTest::keyClick(window.get(), Qt::Key_Return);
        QTRY_COMPARE(text(root, "laterStatusText"), "Saved");
        QVERIFY(chipTitles(root).contains(QStringLiteral("#home")));
        // The field empties and the list follows on the next rounds of the event loop.
        QTRY_COMPARE(ViewHarness::texts(root, "laterTitle"), QStringList({"buy milk", "older note"}));
        QCOMPARE(ViewHarness::item(root, "laterField")->property("text").toString(), QString());
    }

    void nothingHereUnderAFilter()
    {
        add(QStringLiteral("a note"));
        const auto window = show();
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        ViewHarness::click(window.get(), ViewHarness::items(root, "laterChip").at(1)); // Links
        QTRY_COMPARE(text(root, "laterNoMatch"), "Nothing here.");
    }

    // Under a tag's filter the list shows a part of the store, pinned rows first: Pin, Unpin and
    // Delete act on the row clicked, told from its twin of the same text, and on no other row,
    // shown or filtered out.
    void rowActionsUnderAFilter()
    {
        const auto hidden = add(QStringLiteral("walk other #home"));
        m_store->togglePin(*hidden);
        const auto older = add(QStringLiteral("walk twin #work"));
        const auto newer = add(QStringLiteral("walk twin #work"));
        const auto kept = add(QStringLiteral("walk kept #work"));
        m_store->togglePin(*kept);
        const auto window = show();
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        const QList<QQuickItem*> chips = ViewHarness::items(root, "laterChip");
        const auto work = std::find_if(chips.begin(), chips.end(), [](QQuickItem* c) { return c->property("title") == "#work"; });
        QVERIFY(work != chips.end());
        ViewHarness::click(window.get(), *work);
        QTRY_COMPARE(ViewHarness::texts(root, "laterTitle"), QStringList({"walk kept", "walk twin", "walk twin"}));

        const auto state = [&] {
            QMap<QString, bool> out;
            for (const LaterItem& item : m_store->items())
                out.insert(item.idText(), item.pinned);
            return out;
        };
        const struct {
            const char* button;
            QString id;
            int shown; // rows under the filter after
        } acts[] = {
            {"Pin", newer->idText(), 3},
            {"Unpin", kept->idText(), 3},
            {"Delete", older->idText(), 2},
        };
        for (const auto& [button, id, shown] : acts) {
            QMap<QString, bool> expected = state();
            if (qstrcmp(button, "Delete") == 0)
                expected.remove(id);
            else
                expected[id] = !expected.value(id);
            const QList<QQuickItem*> rows = restingRows(root);
            const auto row = std::find_if(rows.begin(), rows.end(), [&](QQuickItem* r) { return r->property("itemId").toString() == id; });
            QVERIFY2(row != rows.end(), button);
            QTest::mouseMove(window.get(), (*row)->mapToScene(QPointF(20, (*row)->height() / 2)).toPoint());
            QTRY_VERIFY(ViewHarness::item(*row, "laterButtons"));
            QQuickItem* pressed = nullptr;
            for (QQuickItem* b : ViewHarness::item(*row, "laterButtons")->childItems())
                if (b->property("help").toString() == QLatin1String(button))
                    pressed = b;
            QVERIFY2(pressed, button);
            ViewHarness::click(window.get(), pressed);
            QTRY_COMPARE(state(), expected);
            // Still only the tag's rows, the pinned ones first.
            QList<QQuickItem*> after;
            QTRY_COMPARE((after = restingRows(root)).size(), shown);
            bool pinnedSoFar = true;
            for (QQuickItem* r : std::as_const(after)) {
                const QString rowId = r->property("itemId").toString();
                QVERIFY2(rowId != hidden->idText(), "a row of another tag shows");
                QVERIFY2(pinnedSoFar || !expected.value(rowId), "a pinned row below an unpinned one");
                pinnedSoFar = expected.value(rowId);
            }
        }
    }

    // The key is named beside the browser's entry, and in the empty state, only while the app
    // holds it: on Wayland, or where another program took it, the key would do nothing.
    void browserKeyShownOnlyWhileHeld_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QStringList>("entry");
        QTest::addColumn<QString>("detail");
        const QString drag = "Drag links or text onto the notch, or type a note, idea or link above. Add #tags to group them.";
        QTest::newRow("held") << true << QStringList{"Move current tab here", "Ctrl+Alt+L"}
                              << "Ctrl+Alt+L moves the current browser tab here. " + drag;
        QTest::newRow("not held") << false << QStringList{"Move current tab here"} << drag;
    }
    void browserKeyShownOnlyWhileHeld()
    {
        QFETCH(bool, held);
        QFETCH(QStringList, entry);
        QFETCH(QString, detail);
        ReadableTabs browsers;
        LaterStore store(
            Defaults::shared(), [this] { return m_now; }, browsers);
        store.load();
        store.setKeyHeld(held);
        ViewHarness::stores() = {&store, &m_model};
        const auto window = show();
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QCOMPARE(ViewHarness::item(root, "laterEmpty")->property("detail").toString(), detail);
        ViewHarness::click(window.get(), ViewHarness::item(root, "laterBrowserMenu"));
        QQuickItem* move = nullptr;
        QTRY_VERIFY((move = ViewHarness::item(root, "laterMoveTab")) && move->isVisible() && move->height() > 0);
        // What the entry draws: its title, then the key at its right end when it names one.
        QStringList drawn{move->property("text").toString()};
        for (QQuickItem* key : ViewHarness::items(move, "menuItemKey"))
            drawn << key->property("text").toString();
        QCOMPARE(drawn, entry);
    }

    // The request is honoured on appearing and on change, then cleared; the field's focus is
    // mirrored into the notch's "opened by hot key".
    void focusRequest()
    {
        m_model.setFocusLaterInput(true);
        auto window = show();
        QVERIFY(window);
        QQuickItem* field = ViewHarness::item(window->contentItem(), "laterField");
        QTRY_VERIFY(field->property("focused").toBool());
        QVERIFY(!m_model.focusLaterInput());
        QVERIFY(m_model.openedByHotkey());

        window.reset();
        m_model.setOpenedByHotkey(false);
        window = show();
        field = ViewHarness::item(window->contentItem(), "laterField");
        QVERIFY(!field->property("focused").toBool());
        m_model.setFocusLaterInput(true);
        QTRY_VERIFY(field->property("focused").toBool());
        QVERIFY(!m_model.focusLaterInput());
        QVERIFY(m_model.openedByHotkey());
    }
};

HALVANE_TEST_GUI_MAIN(TestLaterView)
#include "tst_laterview.moc"
