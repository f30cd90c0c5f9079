/*
 * Drives the file-action panel, the file thumbnail and the drop grid from real stores and checks
 * what their QML items show. Most tests bring a FileActions store into a state with start(),
 * setProperty(), run() or showFinished(), load a view through Shown, then look items up by object
 * name and read their properties. Two tests go through OffscreenRenderer instead, one to catch
 * warnings and one to count pixels. Checks that depend on delegates, image loading or a run in
 * progress use the QTRY macros, which keep the event loop turning until the condition holds. Test
 * pictures share one views folder under TestHome::path().
 */
#include "QmlWarnings.h"
#include "Actions/FileActions.h"
#include "Notch/DropTarget.h"
#include "Notch/NotchModel.h"
#include "Notch/SymbolImageProvider.h"
#include "Support/Defaults.h"
#include "TestHome.h"
#include "Views/Actions/ThumbnailProvider.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

using A = FileAction::Action;

namespace {

// A view of the module with the file-action stores, in a window so its layouts run.
struct Shown {
    // Declaration order matters here: drop is built from model, so model must come first, and
    // members are destroyed in reverse. The store is only referenced, so the caller's FileActions
    // must outlive this object.
    NotchModel model{Defaults::shared()};
    DropTarget drop{model};
    FileActions& store;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    Shown(FileActions& fileActions, const QString& view, const QVariantMap& properties = {})
        : store(fileActions)
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of its image providers, so nothing here deletes them.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        engine.addImageProvider(QStringLiteral("thumb"), new ThumbnailProvider);
        engine.addImageProvider(QStringLiteral("fileicon"), new FileIconProvider);
        // The singletons go in before the component is created, because bindings are first
        // evaluated during creation.
        ViewSingletons::provide(engine, &model);
        ViewSingletons::provide(engine, &drop);
        ViewSingletons::provide(engine, &store);
        QQmlComponent component(&engine, OffscreenRenderer::view(view));
        if (component.isError())
            qWarning() << component.errors();
        // A component that fails to load, or whose root is not an item, leaves root null with only
        // a warning; find() and all() dereference root, so tests of the loading itself check it
        // first.
        root.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
        if (!root)
            qWarning() << component.errorString();
        else {
            root->setSize(QSizeF(644, 210));
            // This sets the visual parent only; the unique_ptr stays the owner of the item.
            root->setParentItem(window.contentItem());
        }
        window.resize(644, 210);
        window.show();
    }
    // The destructor body runs before any member is destroyed, so the item tree goes while the
    // engine, window and stores its bindings read are still alive.
    ~Shown() { root.reset(); }

    // Items by name along the item tree (delegates have no QObject parent to search).
    static void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& out)
    {
        // Depth first, a parent before its own children. The starting item itself is never
        // matched.
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == name)
                out << child;
            collect(child, name, out);
        }
    }
    // Searches the QObject tree first, which also reaches objects that are not items, then the
    // visual tree for delegates. Returns null when neither has the name, or when the first item
    // found there is not a T, so a caller waiting for a delegate tests the pointer before using
    // it.
    template <class T = QQuickItem>
    T* find(const QString& name) const
    {
        if (T* found = root->findChild<T*>(name))
            return found;
        QList<QQuickItem*> out;
        collect(root.get(), name, out);
        return out.isEmpty() ? nullptr : qobject_cast<T*>(out.front());
    }
    // Keeps only items that are effectively visible: isVisible() is also false when an ancestor is
    // hidden.
    QList<QQuickItem*> all(const QString& name) const
    {
        QList<QQuickItem*> found, out;
        collect(root.get(), name, found);
        for (QQuickItem* item : found)
            if (item->isVisible())
                out << item;
        return out;
    }
};

// Makes a 60 × 40 single-colour image in the shared folder and returns its path. QImage::save
// picks the format from the suffix, and a second call with the same name overwrites the first
// file.
QString picture(const QString& name)
{
    const QString dir = TestHome::path() + "/views";
    QDir().mkpath(dir);
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(dir + '/' + name);
    return dir + '/' + name;
}

} // namespace

class TestFileActionViews : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    // The renderer picks the software scene graph before the first window of the process.
    void initTestCase()
    {
        QVERIFY(OffscreenRenderer::render(OffscreenRenderer::view("Actions/MiniButton"), QSize(16, 14)));
    }

    void qualityRowOnlyForLossyFormats()
    {
        FileActions store;
        store.start(A::Convert, {picture("a.png")});
        Shown shown(store, "Actions/FileActionPanel");
        QVERIFY(shown.root);
        // Set once and compared again at the end: going from JPG through PNG to HEIC hides and
        // shows the row but must not touch the stored quality.
        store.setProperty("quality", 0.57);
        store.setProperty("format", "JPG");
        QTRY_VERIFY(shown.find("qualityRow") && shown.find("qualityRow")->isVisible());
        store.setProperty("format", "PNG");
        // Either outcome counts as hidden, the row missing from the tree or present but invisible.
        QTRY_VERIFY(!shown.find("qualityRow") || !shown.find("qualityRow")->isVisible());
        store.setProperty("format", "HEIC");
        QTRY_VERIFY(shown.find("qualityRow")->isVisible());
        QCOMPARE(store.quality(), 0.57);
    }

    // The segment equal to the stored value is lit; a value in no list lights none and stays.
    void segmentsFollowTheStore()
    {
        FileActions store;
        store.start(A::Rotate, {"/x/a.pdf"});
        // Set before the view exists, so this checks the value read at creation; the 45 further
        // down checks a change under a live view.
        store.setProperty("rotation", -90);
        Shown shown(store, "Actions/FileActionPanel");
        QTRY_VERIFY(shown.find("segment_90° left"));
        QTRY_VERIFY(shown.find("segment_90° left")->property("selected").toBool());
        QVERIFY(!shown.find("segment_90° right")->property("selected").toBool());
        store.setProperty("rotation", 45);
        // The degree sign is two bytes in UTF-8, so the label needs fromUtf8 to match the object
        // name.
        for (const char* label : {"90° right", "180°", "90° left"})
            QTRY_VERIFY(!shown.find(QStringLiteral("segment_") + QString::fromUtf8(label))->property("selected").toBool());
        QCOMPARE(store.rotation(), 45);
    }

    void runningBarNeverLooksEmpty()
    {
        FileActions store;
        store.start(A::Convert, {picture("b.png")});
        Shown shown(store, "Actions/FileActionPanel");
        QMetaObject::invokeMethod(&store, [&] { store.run(); });
        // Done is accepted too, since a picture this small may finish before the condition is next
        // polled.
        QTRY_VERIFY(store.phase() == FileActions::Phase::Running || store.phase() == FileActions::Phase::Done);
        // Whatever the run reached, the bar's value never goes under 4 %.
        auto* bar = shown.find("progressBar");
        QVERIFY(bar);
        QVERIFY(bar->property("value").toDouble() >= 0.04);
        store.waitForRuns();
    }

    void doneWithText()
    {
        FileActions store;
        store.start(A::Convert, {picture("c.png")});
        // Puts the store in its finished state without a run. The double space and the line break
        // each count as one separator, so a, b and c make 3 words.
        store.showFinished({}, QStringLiteral("a  b\nc"), {});
        Shown shown(store, "Actions/FileActionPanel");
        QTRY_COMPARE(shown.find("wordCount")->property("text").toString(), QStringLiteral("· 3 words"));
        // An empty QString is still a text result, unlike the std::nullopt of doneWithFiles, so
        // the panel stays on its text layout and reports that nothing was found.
        store.showFinished({}, QString(), {});
        // Asked for as a plain QObject, so the lookup does not depend on the object being an item.
        QTRY_COMPARE(shown.find<QObject>("resultText")->property("text").toString(), QStringLiteral("No text found."));
        QCOMPARE(shown.find("wordCount")->property("text").toString(), QStringLiteral("· 0 words"));
    }

    void doneWithFiles()
    {
        FileActions store;
        const QString a = picture("d.png"), b = picture("e.png");
        store.start(A::Convert, {a, b});
        store.showFinished({a, b}, std::nullopt, {});
        Shown shown(store, "Actions/FileActionPanel");
        QTRY_COMPARE(shown.find("readyText")->property("text").toString(), QStringLiteral("2 files ready"));
        // With an empty last argument the panel counts the files; a non-empty one replaces that
        // count word for word.
        store.showFinished({a, b}, std::nullopt, QStringLiteral("1 MB → 2 KB · 99% smaller"));
        QTRY_COMPARE(shown.find("readyText")->property("text").toString(), QStringLiteral("1 MB → 2 KB · 99% smaller"));
    }

    void failureShowsItsMessage()
    {
        FileActions store;
        const QString junk = TestHome::path() + "/views/junk.png";
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        store.start(A::Compress, {junk});
        Shown shown(store, "Actions/FileActionPanel");
        store.run();
        // The failure arrives after run() has returned, and the wait is 20 s in place of the
        // macro's default of 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(store.phase(), FileActions::Phase::Failed, 20000);
        QTRY_VERIFY(shown.find("failure")->isVisible());
        // Compared with the store's own message, so the wording can change without breaking this
        // test.
        QCOMPARE(shown.find("failure")->property("text").toString(), store.failure());
        QVERIFY(!shown.find("runButton")->isVisible());
    }

    void mergeNumbersItsFiles()
    {
        FileActions store;
        store.start(A::Merge, {picture("1.pdf"), picture("2.pdf"), picture("3.pdf")});
        Shown shown(store, "Actions/FileActionPanel");
        QStringList badges;
        QTRY_COMPARE(shown.all("badge").size(), 3);
        for (QQuickItem* badge : shown.all("badge"))
            badges << badge->childItems().value(0)->property("text").toString();
        // Items come back in tree order, which need not be the order of the files, so the numbers
        // are sorted before comparing.
        badges.sort();
        QCOMPARE(badges, (QStringList{"1", "2", "3"}));
        QList<double> earlier;
        for (QQuickItem* arrow : shown.all("earlier"))
            earlier << arrow->opacity();
        std::sort(earlier.begin(), earlier.end());
        // Sorting drops which file each arrow belongs to; what is checked is that exactly one of
        // the three is dimmed to 0.3 and the other two are fully opaque.
        QCOMPARE(earlier, (QList<double>{0.3, 1, 1}));
    }

    // Every state of the panel and both grids render without a warning.
    void panelsRender_data()
    {
        QTest::addColumn<int>("action");
        // Phase 2 makes the test call showFinished(); with 0 the panel stays as start() left it.
        QTest::addColumn<int>("phase");
        QTest::newRow("convert options") << int(A::Convert) << 0;
        QTest::newRow("resize options") << int(A::Resize) << 0;
        QTest::newRow("gif options") << int(A::Gif) << 0;
        QTest::newRow("save frame options") << int(A::Frame) << 0;
        QTest::newRow("done with files") << int(A::Convert) << 2;
    }
    void panelsRender()
    {
        QFETCH(int, action);
        QFETCH(int, phase);
        NotchModel model{Defaults::shared()};
        DropTarget drop(model);
        FileActions store;
        store.start(A(action), {picture("f.png")});
        if (phase == 2)
            store.showFinished({picture("g.png")}, std::nullopt, {});
        OffscreenRenderer::Options options;
        options.singletons = {&model, &drop, &store};
        options.background = Qt::black;
        // The pattern matches any message with at least one character, so a single warning during
        // the render fails the row.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view("Actions/FileActionPanel"), QSize(644, 210), options);
        // error() may be read only when there is no value, so the message expression tests image
        // again.
        QVERIFY2(image, qPrintable(image ? QString() : image.error().message));
    }

    // A file with no thumbnail to make (gone, or not a picture) keeps its type's icon.
    void fileWithoutAThumbnailKeepsItsIcon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("vanished") << TestHome::path() + "/views/gone.png";
        QTest::newRow("unreadable") << TestHome::path() + "/views/junk.png";
        // Data functions run to the end before the first row's test, so this call also creates the
        // folder in which the test body then writes junk.png.
        QTest::newRow("picture") << picture("shown.png");
    }
    void fileWithoutAThumbnailKeepsItsIcon()
    {
        QFETCH(QString, path);
        QFile junk(TestHome::path() + "/views/junk.png");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
        junk.close();
        FileActions store;
        Shown shown(store, "Actions/FileThumb", {{"path", path}});
        QVERIFY(shown.root);
        const bool picture = path.endsWith("shown.png");
        auto* thumbnail = shown.find("thumbnail");
        auto* icon = shown.find("fileIcon");
        QVERIFY(thumbnail && icon);
        // Ready is expected in all three rows, so the status cannot tell a real thumbnail from a
        // missing one; the shown property below does.
        QTRY_COMPARE(thumbnail->property("status").toInt(), 1); // Image.Ready
        QTRY_COMPARE(icon->property("status").toInt(), 1);
        QCOMPARE(thumbnail->property("shown").toBool(), picture);
        QCOMPARE(icon->isVisible(), !picture);
        QVERIFY(icon->property("implicitWidth").toDouble() > 1);
    }

    // A picture of the panel shows every file's thumbnail, not only those of the strip's
    // delegates made before the picture was taken.
    void renderShowsEveryThumbnail()
    {
        NotchModel model{Defaults::shared()};
        DropTarget drop(model);
        FileActions store;
        QStringList reds;
        QDir().mkpath(TestHome::path() + "/views");
        for (const char* name : {"red1.png", "red2.png", "red3.png"}) {
            // At 160 × 100 the picture has the same 1.6 ratio as a 64 × 40 tile, so scaling leaves
            // no bars at the sides.
            QImage red(160, 100, QImage::Format_RGB32);
            red.fill(Qt::red);
            reds << TestHome::path() + "/views/" + name;
            QVERIFY(red.save(reds.back()));
        }
        store.start(A::Convert, reds);
        OffscreenRenderer::Options options;
        options.singletons = {&model, &drop, &store};
        options.background = Qt::black;
        options.settleMs = 1500;
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view("Actions/FileActionPanel"), QSize(644, 210), options);
        QVERIFY(image);
        int red = 0;
        // Only pure opaque red counts; a pixel blended at an edge does not, which is why the limit
        // below allows a tenth to be lost. Three tiles are 3 × 64 × 40 = 7680 pixels, so more than
        // 6912 must be red, while two tiles give at most 5120 and fail.
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                red += image->pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
        // Each thumbnail fills its 64 × 40 tile.
        QVERIFY2(red > 3 * 64 * 40 * 9 / 10, qPrintable(QString::number(red)));
    }

    void gridLightsTheHoveredTile()
    {
        FileActions store;
        NotchModel model{Defaults::shared()};
        Shown shown(store, "Actions/DropActionsGrid",
                    {{"actions", QStringList{"convert", "compress", "shelf"}}, {"summary", "1 image"}});
        QVERIFY(shown.root);
        // Hovering is set on the DropTarget inside Shown, the one its engine was given, using the
        // same key as in the actions list.
        shown.drop.setHovering("compress");
        QTRY_COMPARE(shown.find("tiles")->property("columns").toInt(), 3);
        int lit = 0;
        // A child without a lit property reads as false, so helper items among the children do not
        // disturb the count.
        for (QQuickItem* tile : shown.find("tiles")->childItems())
            lit += tile->property("lit").toBool() ? 1 : 0;
        QCOMPARE(lit, 1);
    }
};

HALVANE_TEST_GUI_MAIN(TestFileActionViews)
#include "tst_fileactionviews.moc"
