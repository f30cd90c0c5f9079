// The Clipboard tab and the clip-cycle overlay off screen: the empty states, the chips and rows
// for a history of three kinds, a filter, a click that copies, the link button, and the overlay's
// strip, preview and footer for a colour, a code entry and a history of one.
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Widgets/ClipboardStore.h"

#include <QDir>
#include <QFile>
#include <QQuickView>

namespace {

// Builds an entry with a fresh id and a time five minutes back. Without `app` the entry has no
// source application, which overlay() relies on when it expects no source line.
ClipItem clip(const QString& text, std::optional<QString> app = std::nullopt)
{
    return {QUuid::createUuid(), text, QDateTime::currentDateTimeUtc().addSecs(-300), std::move(app)};
}

// Gives "<hidden>" when no item is found, so a missing item fails a comparison with a readable
// value instead of a null dereference, and a test can also assert that a line is absent.
QString text(QQuickItem* root, const char* name)
{
    QQuickItem* item = ViewHarness::item(root, QString::fromLatin1(name));
    return item ? item->property("text").toString() : QStringLiteral("<hidden>");
}

// Writes each chip as its title, its count and a star when it is the chosen one: "All", 4 and on
// give "All 4*". One comparison of the list thus checks order, counts and choice together.
QStringList chips(QQuickItem* root)
{
    QStringList out;
    for (QQuickItem* chip : ViewHarness::items(root, QStringLiteral("clipChip")))
        out << QStringLiteral("%1 %2%3")
                   .arg(chip->property("title").toString())
                   .arg(chip->property("count").toInt())
                   .arg(chip->property("on").toBool() ? QStringLiteral("*") : QString());
    return out;
}

// The rows' titles from top to bottom, as a move leaves them on screen.
QStringList titles(QQuickItem* root)
{
    QList<QQuickItem*> shown = ViewHarness::items(root, QStringLiteral("clipTitle"));
    // Rows are sorted by where they stand, not by their place in the item tree. Scene coordinates
    // make items under different parents comparable.
    std::sort(shown.begin(), shown.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    QStringList out;
    for (QQuickItem* item : shown)
        out << item->property("text").toString();
    return out;
}

} // namespace

// Each test lays out a history, shows one view over it and reads the items back by name. The views
// reach the store and the model through ViewHarness::stores(), which holds plain pointers to both
// members.
class TestClipboardViews : public QObject {
    Q_OBJECT

    NotchModel m_model{Defaults::shared()};
    std::unique_ptr<ClipboardStore> m_store;

    // A store holding `items` as loaded from its file, given to the views.
    void history(const QList<ClipItem>& items)
    {
        m_store.reset(); // its last writes land before the file is laid out
        // QFile creates the file but not its folder.
        QDir().mkpath(Paths::root());
        QFile file(Paths::clipboard());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(encodeClipItems(items));
        file.close();
        // Built only once the file is complete and closed, since the entries come from that file.
        m_store = std::make_unique<ClipboardStore>(Defaults::shared());
        m_store->start();
        // Replaces the whole list. The pointer to the store that was reset above must not stay in
        // it, so this has to happen before a view is shown.
        ViewHarness::stores() = {m_store.get(), &m_model};
    }

private slots:
    // Runs before each test and each data row, so neither the entries nor the cycle position of
    // the one before carry over.
    void init()
    {
        QmlWarnings::failTest();
        history({});
        m_model.setClipCycle(std::nullopt);
    }

    void emptyShowsOnlyTheEmptyState()
    {
        const auto window = ViewHarness::show("Clipboard/ClipboardView", QSize(656, 240));
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QQuickItem* empty = ViewHarness::item(root, "clipboardEmpty");
        QVERIFY(empty);
        QCOMPARE(empty->property("title").toString(), "Clipboard history is empty");
        QCOMPARE(empty->property("detail").toString(), "Copy something. Passwords from password managers are skipped.");
        QVERIFY(ViewHarness::items(root, "clipChip").isEmpty());
        QVERIFY(!ViewHarness::item(root, "cycleBadge"));
        QVERIFY(!ViewHarness::item(root, "clipboardClear"));
    }

    void threeKinds()
    {
        // One link, two texts (the two-line entry and the 81 letters) and one code entry, which
        // gives the counts 4, 2, 1 and 1 below.
        history({clip("https://www.example.com/page", QStringLiteral("Firefox")), clip("first\nsecond"),
                 clip("git status"), clip(QString(81, u'x'))});
        const auto window = ViewHarness::show("Clipboard/ClipboardView", QSize(656, 240));
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        QTRY_COMPARE(chips(root), QStringList({"All 4*", "Text 2", "Links 1", "Code 1"}));
        QVERIFY(!ViewHarness::item(root, "clipboardEmpty"));
        QCOMPARE(ViewHarness::item(root, "cycleBadgeTip")->property("text").toString(),
                 "Hold Super+Shift and tap V anywhere to step through history; release to paste");
        // The key is the app's own here: the badge shows its caps.
        QCOMPARE(ViewHarness::texts(root, "cycleKeyCap"), QStringList({"Super", "Shift", "V"}));
        QVERIFY(!ViewHarness::item(root, "cycleUnbound"));
        // The line end in "first\nsecond" shows as a return sign between spaces, so the title
        // stays on one line.
        QCOMPARE(titles(root),
                 QStringList({"https://www.example.com/page", "first \u23CE second", "git status", QString(81, u'x')}));
        QCOMPARE(ViewHarness::texts(root, "clipHost"), QStringList({"example.com"}));
        QCOMPARE(ViewHarness::texts(root, "clipApp"), QStringList({"Firefox"}));
        // One count for four entries: the 81 letters get it, while shorter ones such as the link
        // of 28 characters don't.
        QCOMPARE(ViewHarness::texts(root, "clipChars"), QStringList({"\u00B7 81 chars"}));
        QVERIFY(ViewHarness::drawn(window->grabWindow()) > 0.05);

        // Hovering shows the buttons; only the link has "Open link".
        const QList<QQuickItem*> titles = ViewHarness::items(root, "clipTitle");
        // Row 0 is the link and row 1 the two-line text. The local `titles` hides the helper of
        // that name from here to the end of the test.
        for (int i = 0; i < 2; ++i) {
            const QPointF at = titles[i]->mapToScene(QPointF(4, titles[i]->height() / 2));
            QTest::mouseMove(window.get(), at.toPoint());
            QTRY_COMPARE(ViewHarness::items(root, "clipButtons").size(), 1);
            QCOMPARE(ViewHarness::items(root, "clipOpen").size(), i == 0 ? 1 : 0);
        }
    }

    void aFilterAndAClick()
    {
        // Two texts around a code entry, so the Text filter has something to take out of the
        // middle.
        const QList<ClipItem> items{clip("one"), clip("git status"), clip("two")};
        history(items);
        const auto window = ViewHarness::show("Clipboard/ClipboardView", QSize(656, 240));
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        // The capsule behind the chosen chip slides from All to Text: it passes between them on
        // the way and comes to rest behind Text, the one place it shows.
        QQuickItem* highlight = ViewHarness::item(root, "chipHighlight");
        QVERIFY(highlight);
        // Read before the click, while the capsule still rests behind All.
        const qreal from = highlight->x();
        QVERIFY(highlight->isVisible());
        ViewHarness::click(window.get(), ViewHarness::items(root, "clipChip").at(1)); // Text
        QTRY_COMPARE(titles(root), QStringList({"one", "two"}));
        // With no link in the history there is no Links chip, unlike in threeKinds().
        QCOMPARE(chips(root), QStringList({"All 3", "Text 2*", "Code 1"}));
        QQuickItem* text = ViewHarness::items(root, "clipChip").at(1);
        // A chip's x counts from its parent, so the parent's own x is added to compare it with the
        // capsule's.
        const qreal to = text->parentItem()->x() + text->x();
        // Makes sure there is room between the two rest positions for the check below, which
        // leaves out 1 px at either end.
        QVERIFY(to > from + 10);
        bool between = false;
        // Each poll runs both halves of the comma expression: the first remembers whether the
        // capsule was ever seen on its way, the second also asks that it has arrived. A capsule
        // that jumped would never set `between`, and the wait would run out. The outer parentheses
        // keep the macro from splitting at the comma.
        QTRY_VERIFY_WITH_TIMEOUT((between = between || (highlight->x() > from + 1 && highlight->x() < to - 1),
                                  between && qAbs(highlight->x() - to) < 0.5),
                                 3000);
        QTRY_COMPARE(highlight->width(), text->width());
        QVERIFY(highlight->isVisible());

        // A click copies the entry back: it goes to the top, marked "Copied".
        ViewHarness::click(window.get(), ViewHarness::items(root, "clipTitle").at(1));
        // The store has the new order as soon as the click is handled; the rows may follow later,
        // hence the waits after it.
        QCOMPARE(m_store->items().first().text, "two");
        QTRY_COMPARE(titles(root), QStringList({"two", "one"}));
        QTRY_COMPARE(ViewHarness::items(root, "clipCopied").size(), 1);
    }

    void overlay_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("cycle");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("swatch");
        QTest::addColumn<bool>("mono");
        // `cycle` counts from 0 and the position shown from 1, so 1 among three entries reads "2
        // of 3".
        QTest::newRow("a colour entry") << QStringList{"hello", "#ff3b30", "x"} << 1 << 3 << "2 of 3" << true << false;
        QTest::newRow("a code entry") << QStringList{"git log\n--oneline", "y"} << 0 << 2 << "1 of 2" << false << true;
        QTest::newRow("one entry") << QStringList{"only"} << 0 << 1 << "1 of 1" << false << false;
        // Index 5 of two entries falls back to the last one, which is index 1 and reads "2 of 2".
        QTest::newRow("past the end: the last") << QStringList{"a", "b"} << 5 << 2 << "2 of 2" << false << false;
    }
    void overlay()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, cycle);
        QList<ClipItem> items;
        for (const QString& t : texts)
            items << clip(t);
        history(items);
        m_model.setClipCycle(cycle);
        const auto window = ViewHarness::show("Clipboard/ClipCycleView", QSize(656, 230));
        QVERIFY(window);
        QQuickItem* root = window->contentItem();
        // The cast matches the int column, as QTEST needs both sides to be of the same type.
        QTEST(int(ViewHarness::items(root, "cycleCard").size()), "cards");
        QTEST(text(root, "cyclePosition"), "position");
        QCOMPARE(text(root, "cycleSource"), "<hidden>"); // no application: no source line
        QTEST(ViewHarness::item(root, "cyclePreviewSwatch") != nullptr, "swatch");
        // The same column serves twice: the row with a colour entry has exactly one colour among
        // its cards, so exactly one bar.
        QTEST(ViewHarness::items(root, "cycleCardBar").size() == 1, "swatch");
        QFETCH(bool, mono);
        // Compared as a bool, so the rows that aren't code also check that their preview is not in
        // the monospace font.
        QCOMPARE(ViewHarness::item(root, "cyclePreviewText")->property("font").value<QFont>().family() == "monospace", mono);
        QVERIFY(ViewHarness::item(root, "cycleHints"));
        QVERIFY(ViewHarness::drawn(window->grabWindow()) > 0.05);
    }

    void overlayWithoutHistory()
    {
        // The overlay is asked for entry 0 of the empty history that init() laid out, so there is
        // nothing to point at.
        m_model.setClipCycle(0);
        const auto window = ViewHarness::show("Clipboard/ClipCycleView", QSize(656, 230));
        QVERIFY(window);
        QQuickItem* empty = ViewHarness::item(window->contentItem(), "cycleEmpty");
        QVERIFY(empty);
        QCOMPARE(empty->property("title").toString(), "Nothing copied yet");
    }
};

HALVANE_TEST_GUI_MAIN(TestClipboardViews)
#include "tst_clipboardviews.moc"
