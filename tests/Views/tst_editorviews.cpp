/*
 * Drives the screenshot editor in both directions: changes made on the document or its controls
 * must show in the QML items, and mouse, key and drag events sent to the window must change the
 * document or the items. The window tests start with open(), usually load a plain shot, then find
 * items by object name and read their properties or click at their scene position. The lookup
 * helpers read the rig's window, so they work only after open() has succeeded. The last two tests
 * open no window: one renders the view to an image over its own document, the other checks a pure
 * calculation.
 */
#include "QmlWarnings.h"
#include "Editor/EditorControls.h"
#include "Editor/ShotCanvas.h"
#include "Editor/ShotDocument.h"
#include "Support/Defaults.h"
#include "EditorWindowRig.h"
#include "TestHome.h"
#include "Views/Editor/CheckerboardItem.h"
#include "Views/OffscreenRenderer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>

// The editor window built from its QML over a document of the test, shown off-screen.
class EditorViewsTest final : public QObject {
    Q_OBJECT

    EditorWindowRig m_editor;

    // Null when the rig can't be made or the window isn't exposed in time, so a caller must check
    // the result before it touches the window or its items.
    QQuickWindow* open()
    {
        if (!m_editor.make())
            return nullptr;
        m_editor.window->show();
        if (!QTest::qWaitForWindowExposed(m_editor.window.get()))
            return nullptr;
        return m_editor.window.get();
    }

    QQuickItem* named(const QString& name) const { return named(m_editor.window->contentItem(), name); }

    // Searches depth first through the visual children: a child's whole subtree is tried before
    // its next sibling, and the first match wins. The root itself isn't compared, and null means
    // no item has the name.
    static QQuickItem* named(QQuickItem* root, const QString& name)
    {
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = named(child, name))
                return found;
        }
        return nullptr;
    }

    // isVisible() also takes the ancestors into account, so an item inside a hidden panel isn't
    // shown. A name that isn't found counts as not shown too, which covers parts that exist only
    // on demand.
    bool shown(const QString& name) const
    {
        QQuickItem* item = named(name);
        return item && item->isVisible();
    }

    QString textOf(const QString& name) const
    {
        QQuickItem* item = named(name);
        // The placeholder puts the missing name into the failed comparison's message, where an
        // empty string would say nothing.
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }

    // Scene coordinates are the window's own, which is what QTest's mouse functions take. A
    // missing item gives (0, 0).
    QPoint centreOf(const QString& name) const
    {
        QQuickItem* item = named(name);
        return item ? item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() : QPoint();
    }

    // The size matters to the tests: the custom width and height fields are expected to start at
    // 1600 and 1000.
    static QImage shot()
    {
        QImage i(1600, 1000, QImage::Format_RGB32);
        i.fill(QColor(40, 120, 200));
        return i;
    }

private slots:
    void init() { QmlWarnings::failTest(); }

    void windowAndEmptyState()
    {
        QQuickWindow* w = open();
        QVERIFY(w);
        QCOMPARE(w->title(), QStringLiteral("Screenshot Editor"));
        QCOMPARE(w->size(), QSize(1180, 760));
        QCOMPARE(w->minimumSize(), QSize(900, 640));
        QVERIFY(shown("emptyState"));
        QVERIFY(!shown("toolPalette"));
        QVERIFY(!shown("dragOut"));
        QVERIFY(m_editor.keys->installed());

        // Only the last suffix is dropped for the title: "Bug report.v2.png" becomes "Bug
        // report.v2". The image is passed in directly, and the URL is there for the name.
        m_editor.doc->load(shot(), QUrl::fromLocalFile(QStringLiteral("/tmp/Bug report.v2.png")));
        QCOMPARE(w->title(), QStringLiteral("Bug report.v2"));
        QVERIFY(!shown("emptyState"));
        QVERIFY(shown("toolPalette"));
        QVERIFY(shown("dragOut"));
        m_editor.doc->setExportScale(2);
        // Compares the label with the controls' own text after the scale has changed, so this
        // checks that the item follows the change, not how the text is worded.
        QCOMPARE(textOf("sizeLabel"), m_editor.controls->sizeLabel());
    }

    // A new document with no remembered style, as the inspector shows it.
    void inspectorDefaults()
    {
        QVERIFY(open());
        m_editor.doc->load(shot());
        QCOMPARE(named("preset_auto")->property("selected").toBool(), true);
        QCOMPARE(named("preset_x")->property("selected").toBool(), false);
        QCOMPARE(named("swatch_0")->property("selected").toBool(), true);
        QCOMPARE(textOf("value_Padding"), QStringLiteral("9%"));
        QCOMPARE(textOf("value_Size"), QStringLiteral("100%"));
        QCOMPARE(textOf("value_Corners"), QStringLiteral("22"));
        QCOMPARE(textOf("value_Shadow"), QStringLiteral("60%"));
        QCOMPARE(textOf("value_Tilt"), QStringLiteral("0°"));
        QCOMPARE(named("position")->property("current").toInt(), 0);
        QCOMPARE(named("windowFrame")->property("checked").toBool(), false);
        {
            // The inspector scrolls it into view, as a user's wheel does, then it is clicked.
            QQuickItem* frame = named("windowFrame");
            // A click goes to a scene position, so the toggle has to lie inside the scrolling
            // area's viewport first. The nearest Flickable above it is the one to scroll.
            QQuickItem* flick = frame->parentItem();
            while (flick && !flick->inherits("QQuickFlickable"))
                flick = flick->parentItem();
            QVERIFY(flick);
            // Measured in the viewport, so it already includes the current scroll position. With a
            // viewport 600 high and a bottom edge at 650, contentY grows by 58, which leaves the
            // toggle 8 points clear of the edge.
            const double bottom = frame->mapToItem(flick, QPointF(0, frame->height())).y();
            if (bottom > flick->height())
                flick->setProperty("contentY", flick->property("contentY").toDouble() + bottom - flick->height() + 8);
            // Taken after the scroll, which moves the item in the scene. The same point serves
            // both clicks, the first turning the frame on and the second off.
            const QPointF at = frame->mapToScene(QPointF(frame->width() / 2, frame->height() / 2));
            QTest::mouseClick(frame->window(), Qt::LeftButton, {}, at.toPoint());
            QTRY_VERIFY(m_editor.doc->windowFrame());
            QTest::mouseClick(frame->window(), Qt::LeftButton, {}, at.toPoint());
            QTRY_VERIFY(!m_editor.doc->windowFrame());
        }
        QCOMPARE(named("cropButton")->property("title").toString(), QStringLiteral("Crop…"));
        QVERIFY(!shown("headlineHint"));
        QVERIFY(!shown("selectedMark"));
        QCOMPARE(named("format")->property("current").toInt(), 0);
        QCOMPARE(named("exportScale")->property("current").toInt(), 0);

        // A solid background lights no swatch.
        m_editor.controls->pickSolid(Qt::darkGreen);
        for (int i = 0; i < 13; ++i)
            QVERIFY2(!named(QStringLiteral("swatch_%1").arg(i))->property("selected").toBool(), qPrintable(QString::number(i)));

        // Custom shows the size; a width of 50 typed there makes a 200 canvas.
        QVERIFY(!shown("customW"));
        m_editor.doc->setPreset(QStringLiteral("custom"));
        QVERIFY(shown("customW"));
        QCOMPARE(textOf("customW"), QStringLiteral("1600"));
        QCOMPARE(textOf("customH"), QStringLiteral("1000"));
        QQuickItem* width = named("customW");
        // Setting the property from code doesn't finish an edit as Return or leaving the field
        // would, so the signal is raised by hand below.
        width->setProperty("text", QStringLiteral("50"));
        QVERIFY(QMetaObject::invokeMethod(width, "editingFinished"));
        QCOMPARE(m_editor.doc->canvasSize().width(), 200.0);

        m_editor.doc->applyCrop(QRectF(0.1, 0.1, 0.5, 0.5));
        QCOMPARE(named("cropButton")->property("title").toString(), QStringLiteral("Reset crop"));
        m_editor.controls->addHeadline();
        QVERIFY(shown("headlineHint"));

        Annotation box;
        box.kind = Shot::Tool::rect;
        box.points = {{0.1, 0.1}, {0.5, 0.5}};
        m_editor.doc->setAnnotations({box});
        // The selection goes by id, so the mark is put into the document first. The id is the one
        // the Annotation was created with.
        m_editor.doc->setSelection(box.id);
        QVERIFY(shown("selectedMark"));
        QCOMPARE(textOf("markHeader"), QStringLiteral("SELECTED RECTANGLE"));
        QCOMPARE(textOf("markToggle"), QStringLiteral("Fill"));
    }

    void tiltShowsTheStillUntilThePointerComes()
    {
        QQuickWindow* w = open();
        QVERIFY(w);
        m_editor.doc->load(shot());
        QQuickItem* canvas = named("canvas");
        QVERIFY(canvas);
        // Parks the pointer in the bottom left corner, away from the canvas. Without a tilt the
        // canvas isn't still even then, so the still that follows comes from the tilt alone.
        QTest::mouseMove(w, QPoint(5, w->height() - 5));
        QTRY_VERIFY(!canvas->property("still").toBool());
        m_editor.doc->setTilt(8);
        QTRY_VERIFY(canvas->property("still").toBool());
        QTest::mouseMove(w, centreOf("canvas"));
        QTRY_VERIFY(canvas->property("hovered").toBool());
        QTRY_VERIFY(!canvas->property("still").toBool());
        QTest::mouseMove(w, QPoint(5, w->height() - 5));
        QTRY_VERIFY(canvas->property("still").toBool());
    }

    void drawingOnTheCanvas()
    {
        QQuickWindow* w = open();
        QVERIFY(w);
        m_editor.doc->load(shot());
        QQuickItem* canvas = named("canvas");
        // The canvas has no size until it is laid out; at zero width the two points below would
        // share the same x.
        QTRY_VERIFY(canvas->width() > 0);
        const QPoint from = canvas->mapToScene(QPointF(canvas->width() * 0.3, canvas->height() * 0.3)).toPoint();
        const QPoint to = canvas->mapToScene(QPointF(canvas->width() * 0.6, canvas->height() * 0.6)).toPoint();
        m_editor.doc->setTool(Shot::Tool::rect);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
        // The draft exists only between press and release, so it is checked halfway through the
        // drag. The release turns it into one annotation and clears it.
        QTest::mouseMove(w, (from + to) / 2);
        QVERIFY(m_editor.doc->hasDraft());
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(m_editor.doc->annotations().size(), 1);
        QCOMPARE(m_editor.doc->annotations().first().kind, Shot::Tool::rect);
        QVERIFY(!m_editor.doc->hasDraft());
    }

    // Marks start only over the shot: a drag that starts in the margin around it makes nothing,
    // while one that starts on the shot may end in the margin.
    void marksStartOnlyOverTheShot_data()
    {
        QTest::addColumn<Shot::Tool>("tool");
        QTest::addColumn<QPointF>("from"); // in fractions of the shot, on the shown canvas
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<int>("marks");
        QTest::newRow("rectangle from the margin") << Shot::Tool::rect << QPointF(-0.05, -0.05) << QPointF(0.4, 0.4) << 0;
        QTest::newRow("rectangle in the margin") << Shot::Tool::rect << QPointF(-0.06, 0.2) << QPointF(-0.02, 0.6) << 0;
        // Start and end are the same, so this is a plain click, 5% of the shot's height below its
        // bottom edge.
        QTest::newRow("text in the margin") << Shot::Tool::text << QPointF(0.5, 1.05) << QPointF(0.5, 1.05) << 0;
        QTest::newRow("blur from the shot into the margin") << Shot::Tool::blur << QPointF(0.6, 0.6) << QPointF(1.05, 1.05) << 1;
    }

    void marksStartOnlyOverTheShot()
    {
        QFETCH(Shot::Tool, tool);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(int, marks);
        QQuickWindow* w = open();
        QVERIFY(w);
        m_editor.doc->load(shot());
        QQuickItem* canvas = named("canvas");
        QTRY_VERIFY(canvas->width() > 0);
        // The shot's rectangle within the canvas item, without the margin around it, so that
        // fractions below 0 or above 1 fall outside the shot.
        const QRectF shotRect = ShotCanvas::geometry(*m_editor.doc, canvas->size(), true).shot;
        // Turns a fraction of the shot into a window point. For a shot at (100, 50) of 800 by 500,
        // (-0.05, -0.05) gives (60, 25) on the canvas, which is then mapped to the scene.
        const auto at = [&](QPointF f) {
            return canvas->mapToScene(shotRect.topLeft() + QPointF(f.x() * shotRect.width(), f.y() * shotRect.height())).toPoint();
        };
        m_editor.doc->setTool(tool);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at(from));
        // In the first row this midpoint is (0.175, 0.175), already over the shot, and still no
        // mark may start: the place of the press decides.
        QTest::mouseMove(w, (at(from) + at(to)) / 2);
        QTest::mouseMove(w, at(to));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at(to));
        QCOMPARE(m_editor.doc->annotations().size(), marks);
        QVERIFY(!m_editor.doc->hasDraft());
        // The first point is checked because a mark may end past the shot but not begin before its
        // left or top edge. Rows that expect no marks skip the loop.
        for (const Annotation& a : m_editor.doc->annotations())
            QVERIFY(a.points.first().x() >= 0 && a.points.first().y() >= 0);
    }

    // The shown canvas has rounded corners and casts a soft shadow, not a hard slab; a file
    // dragged over the window is marked by a dashed outline.
    void canvasCornersShadowAndDropOutline()
    {
        QQuickWindow* w = open();
        QVERIFY(w);
        m_editor.doc->load(shot());
        QQuickItem* canvas = named("canvas");
        QTRY_VERIFY(canvas->width() > 0);
        QImage image;
        // A grab is in device pixels, 2360 by 1520 for an 1180 by 760 window at ratio 2. Scaling
        // it back lets scene coordinates index the pixels directly, and the fast transformation
        // picks existing pixels instead of blending neighbours.
        const auto grab = [&] {
            image = w->grabWindow();
            image.setDevicePixelRatio(1);
            image = image.scaled(w->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        };
        const QRect c = canvas->mapRectToScene(QRectF(0, 0, canvas->width(), canvas->height())).toRect();
        // The comma expression takes a new grab on each retry; without it the wait would keep
        // testing the same old picture.
        QTRY_VERIFY((grab(), qRed(image.pixel(c.left() + 12, c.top() + 12)) > 150)); // the gradient painted
        const QColor area(0x14, 0x14, 0x16);
        // Positive where a pixel is darker than the preview area, whose red is 20: a red of 14
        // counts as 6.
        const auto darkness = [&](int x, int y) { return area.red() - qRed(image.pixel(x, y)); };
        // The corner shows the preview area (under the shadow), not the canvas.
        QVERIFY2(qRed(image.pixel(c.left(), c.top())) < 40, qPrintable(QColor(image.pixel(c.left(), c.top())).name()));
        // The shadow spreads beside the canvas and further below it than its 6-point drop.
        int beside = 0, below = 0;
        // Ten samples on each side. Those below start 9 points under the canvas's last row, where
        // a hard copy moved down by 6 would no longer reach, so only a blurred shadow darkens
        // them.
        for (int i = 1; i <= 10; ++i) {
            beside += darkness(c.left() - i, c.center().y());
            below += darkness(c.center().x(), c.bottom() + 8 + i);
        }
        QVERIFY2(beside > 0 && below > 0, qPrintable(QStringLiteral("%1 %2").arg(beside).arg(below)));

        QQuickItem* preview = named("preview");
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(m_editor.dir.filePath(QStringLiteral("shot.png")))});
        // The event only points to the mime data, which therefore has to outlive it. The events go
        // straight to the window, with no real drag.
        QDragEnterEvent enter(c.center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        QTRY_VERIFY(shown(QStringLiteral("dropOutline")));
        const QRect p = preview->mapRectToScene(QRectF(0, 0, preview->width(), preview->height())).toRect();
        int on = 0, off = 0;
        // Two points 6 apart are tried, since one of them may fall into a gap between dashes.
        QTRY_VERIFY((grab(), qBlue(image.pixel(p.left() + 30, p.top() + 13)) > 150 || qBlue(image.pixel(p.left() + 36, p.top() + 13)) > 150));
        // Walks along the outline's top edge, 40 points clear of both ends, and counts blue pixels
        // against the others.
        for (int x = p.left() + 40; x < p.right() - 40; ++x) {
            const QRgb px = image.pixel(x, p.top() + 13);
            (qBlue(px) > 150 && qRed(px) < 80 ? on : off) += 1;
        }
        // A solid line would leave almost nothing off, and a missing one nothing on. For a preview
        // 800 wide, 719 pixels are read, of which more than 200 must be on and more than 160 off.
        QVERIFY2(on > p.width() / 4 && off > p.width() / 5, qPrintable(QStringLiteral("%1 on, %2 off").arg(on).arg(off)));
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(w, &leave);
        QTRY_VERIFY(!shown(QStringLiteral("dropOutline")));
    }

    void keysInTheWindow()
    {
        QQuickWindow* w = open();
        QVERIFY(w);
        m_editor.doc->load(shot());
        m_editor.doc->setTool(Shot::Tool::arrow);
        QTest::keyClick(w, Qt::Key_T);
        QCOMPARE(m_editor.doc->tool(), Shot::Tool::text);

        // In a focused text field T types, and Ctrl+Return still copies and closes.
        m_editor.doc->setPreset(QStringLiteral("custom"));
        QQuickItem* field = named("customW");
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());
        // Back to the arrow, since T has just picked the text tool: if the shortcut fired despite
        // the focused field, the tool would change and show it.
        m_editor.doc->setTool(Shot::Tool::arrow);
        QTest::keyClick(w, Qt::Key_T, Qt::NoModifier);
        QCOMPARE(m_editor.doc->tool(), Shot::Tool::arrow);
        QVERIFY(textOf("customW").contains(QLatin1Char('t')));

        // Emptied first, so that the PNG found at the end can only come from this copy. The spy is
        // also in place before the key, or an early signal would be missed.
        QGuiApplication::clipboard()->clear();
        QSignalSpy confirmed(m_editor.controls.get(), &EditorControls::copiedForClose);
        QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
        QTRY_VERIFY(!w->isVisible());
        QTRY_COMPARE(confirmed.size(), 1); // once the encoding is on the clipboard
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/png")));
    }

    // No shot is loaded, so Ctrl+Return has nothing to copy: the window stays open and no copy is
    // confirmed.
    void copyAndCloseStaysWithoutAnImage()
    {
        QQuickWindow* w = open();
        QVERIFY(w);
        QSignalSpy confirmed(m_editor.controls.get(), &EditorControls::copiedForClose);
        QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(w->isVisible());
        QVERIFY(confirmed.isEmpty());
    }

    void rendersOffscreen()
    {
        // The rig's document is dropped before the Defaults are replaced. The local document is
        // built on the new ones and handed to the view together with its controls, so all three
        // must live until the render returns.
        m_editor.doc.reset();
        m_editor.defaults = std::make_unique<Defaults>(m_editor.dir.filePath(QStringLiteral("render.json")));
        ShotDocument::Options options;
        ShotDocument doc(*m_editor.defaults, options);
        doc.load(shot());
        EditorControls controls(doc);
        OffscreenRenderer::Options render;
        render.singletons = {&doc, &controls};
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view(QStringLiteral("Editor/ScreenshotEditorView")),
                                                     QSize(1180, 720), render);
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(1180, 720));
        // The canvas's gradient background, not the preview area's dark grey, at its middle.
        const QColor middle = image->pixelColor(440, 360 + 22);
        QVERIFY2(middle != QColor(0x14, 0x14, 0x16), qPrintable(middle.name()));
    }

    void checkerboardCells()
    {
        // Cells are 10 by 10 and kept where column plus row is even: columns 0 and 2 in the first
        // row, column 1 in the second. Those at the edge aren't clipped: the one at x 20 runs to
        // 30 although the area ends at 25.
        QCOMPARE(CheckerboardItem::cells(QSizeF(25, 15)),
                 (QList<QRectF>{{0, 0, 10, 10}, {20, 0, 10, 10}, {10, 10, 10, 10}}));
        QVERIFY(CheckerboardItem::cells(QSizeF(0, 15)).isEmpty());
    }
};

HALVANE_TEST_GUI_MAIN(EditorViewsTest)
#include "tst_editorviews.moc"
