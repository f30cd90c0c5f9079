// The screenshot editor's window on a real X server (a private Xvfb), in the app as launched:
// opened on a picture, its palette's tools clicked and marks dragged with xdotool's pointer, then
// Ctrl+Return puts the canvas on the clipboard, which another program (xclip) reads back, and the
// notch confirms the copy; and a capture of a screen region that opens the editor on the new
// screenshot. Closing the editor gives back its picture and history but keeps the edit, which a
// reopened editor shows on the picture read again from its file; a save before the close is kept
// whole.
#include "Actions/FileActions.h"
#include "App/AppDelegate.h"
#include "Editor/ScreenshotStore.h"
#include "Editor/ShotTypes.h"
#include "Editor/ShotDocument.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "PointerGrab.h"
#include "QuickItems.h"
#include "QuietSpan.h"
#include "TestHome.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QFileDialog>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

QQuickWindow* editorWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible() && quick->objectName() == u"editor")
            return quick;
    return nullptr;
}

QQuickItem* named(QQuickItem* root, const QString& name) { return namedItem(root, name); }

bool xdo(const QString& words) { return xdotool(words.split(u' ')); }

// A picture whose every row differs, written to `name` in the home folder; its path.
QString writePicture(const QString& name, QSize size, QColor tint)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 255) / size.width(), (y * 255) / size.height(), tint.blue()));
    const QString path = QDir::homePath() + QLatin1Char('/') + name;
    return picture.save(path) ? path : QString();
}

} // namespace

class TestEditorOnScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppDelegate> m_app;

    // The marks drawn on a picture opened as a file action's Edit asks: an arrow, then a
    // rectangle, each dragged on the canvas; the editor's window.
    QQuickWindow* openWithMarks(const QString& file)
    {
        emit m_app->store<FileActions>().editRequested(file);
        if (!QTest::qWaitFor([] { return editorWindow() != nullptr; }, 5000))
            return nullptr;
        QQuickWindow* window = editorWindow();
        if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitFor([window] { return QGuiApplication::focusWindow() == window; }, 3000))
            return nullptr;
        QQuickItem* canvas = named(window->contentItem(), QStringLiteral("canvas"));
        if (!canvas || !QTest::qWaitFor([canvas] { return canvas->isVisible() && canvas->width() > 100; }))
            return nullptr;
        const auto at = [canvas](double x, double y) {
            return canvas->mapToGlobal(QPointF(canvas->width() * x, canvas->height() * y)).toPoint();
        };
        ShotDocument& doc = m_app->store<ShotDocument>();
        if (!xdo(QStringLiteral("key a")) || !dragPointer(at(0.3, 0.3), at(0.6, 0.5))
            || !QTest::qWaitFor([&doc] { return doc.annotations().size() == 1; }))
            return nullptr;
        if (!xdo(QStringLiteral("key r")) || !dragPointer(at(0.2, 0.6), at(0.45, 0.7))
            || !QTest::qWaitFor([&doc] { return doc.annotations().size() == 2 && doc.canUndo(); }))
            return nullptr;
        return window;
    }

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        Defaults::shared().setValue(QStringLiteral("onboarded"), true);
        Paths::ensureDirectories();
        QDir().mkpath(QDir::homePath() + QStringLiteral("/Pictures/Screenshots"));
        m_app = std::make_unique<AppDelegate>();
        m_app->launch();
        QVERIFY(m_app->notch());
        QVERIFY(movePointerTo(960, 1000));
    }

    void cleanupTestCase() { m_app.reset(); }
    void init() { QmlWarnings::failTest(); }

    void marksThenCopyAndClose()
    {
        const QString file = QDir::homePath() + QStringLiteral("/Screenshot fixture.png");
        QImage picture(1600, 1000, QImage::Format_RGB32);
        picture.fill(QColor(40, 120, 200));
        QVERIFY(picture.save(file));

        // As a file action's Edit asks for it, which opens the editor on the file.
        emit m_app->store<FileActions>().editRequested(file);
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow() != nullptr, 5000);
        QQuickWindow* window = editorWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), QStringLiteral("Screenshot fixture"));
        ShotDocument& doc = m_app->store<ShotDocument>();
        QCOMPARE(doc.image().size(), QSize(1600, 1000));
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == window, 3000);

        QQuickItem* canvas = named(window->contentItem(), QStringLiteral("canvas"));
        QVERIFY(canvas);
        QTRY_VERIFY(canvas->isVisible() && canvas->width() > 100);
        const auto at = [canvas](double x, double y) {
            return canvas->mapToGlobal(QPointF(canvas->width() * x, canvas->height() * y)).toPoint();
        };

        // The arrow by its single key, then a rectangle held square by Shift.
        QVERIFY(xdo(QStringLiteral("key a")));
        QTRY_COMPARE(doc.tool(), Shot::Tool::arrow);
        QVERIFY(dragPointer(at(0.3, 0.3), at(0.6, 0.5)));
        QTRY_COMPARE(doc.annotations().size(), 1);
        QCOMPARE(doc.annotations().at(0).kind, Shot::Tool::arrow);

        QVERIFY(xdo(QStringLiteral("key r")));
        QTRY_COMPARE(doc.tool(), Shot::Tool::rect);
        QVERIFY(xdo(QStringLiteral("keydown shift")));
        const bool dragged = dragPointer(at(0.2, 0.6), at(0.45, 0.7));
        QVERIFY(xdo(QStringLiteral("keyup shift")));
        QVERIFY(dragged);
        QTRY_COMPARE(doc.annotations().size(), 2);
        const Annotation square = doc.annotations().at(1);
        QCOMPARE(square.kind, Shot::Tool::rect);
        const QRectF onCanvas = square.rect();
        const QSizeF canvasSize = doc.canvasSize();
        // Shot coordinates are fractions of the shot: square on screen means equal in pixels.
        const double w = onCanvas.width() * doc.image().width(), h = onCanvas.height() * doc.image().height();
        QVERIFY2(qAbs(w - h) <= 2, qPrintable(QStringLiteral("%1 × %2").arg(w).arg(h)));
        QVERIFY(w > 50);

        QVERIFY(xdo(QStringLiteral("key ctrl+Return")));
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow() == nullptr, 3000);
        QTRY_VERIFY(m_app->store<NotchModel>().flashMessage().has_value());
        QCOMPARE(m_app->store<NotchModel>().flashMessage()->text, QStringLiteral("Copied"));

        // Another program reads the clipboard while this one serves it.
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
        QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 10000);
        QCOMPARE(xclip.exitCode(), 0);
        const QImage copied = QImage::fromData(xclip.readAllStandardOutput(), "PNG");
        QVERIFY(!copied.isNull());
        QCOMPARE(copied.size(), canvasSize.toSize());
    }

    // Every tool of the palette is taken by a click of the pointer, without a word from the
    // views; the rectangle picked there draws a rectangle.
    void paletteToolsTakeAClick()
    {
        const QString file = writePicture(QStringLiteral("Screenshot palette.png"), QSize(1600, 1000), Qt::blue);
        QVERIFY(!file.isEmpty());
        emit m_app->store<FileActions>().editRequested(file);
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow() != nullptr, 5000);
        QQuickWindow* window = editorWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        ShotDocument& doc = m_app->store<ShotDocument>();
        const auto click = [window](const QString& name) {
            QQuickItem* button = named(window->contentItem(), name);
            if (!button || !button->isVisible())
                return false;
            const QPoint at = button->mapToGlobal(QPointF(button->width() / 2, button->height() / 2)).toPoint();
            return movePointerTo(at.x(), at.y()) && xdo(QStringLiteral("click 1"));
        };
        // From the last tool back to the first, so each click changes the tool.
        QList<Shot::ToolInfo> tools = Shot::tools();
        std::reverse(tools.begin(), tools.end());
        for (const Shot::ToolInfo& tool : tools) {
            QVERIFY2(click(QStringLiteral("tool_") + QString::fromLatin1(tool.name)), tool.name);
            QTRY_COMPARE(doc.tool(), tool.tool);
        }

        QVERIFY(click(QStringLiteral("tool_Rectangle")));
        QTRY_COMPARE(doc.tool(), Shot::Tool::rect);
        QQuickItem* canvas = named(window->contentItem(), QStringLiteral("canvas"));
        QVERIFY(canvas);
        const auto at = [canvas](double x, double y) {
            return canvas->mapToGlobal(QPointF(canvas->width() * x, canvas->height() * y)).toPoint();
        };
        const qsizetype before = doc.annotations().size();
        QVERIFY(dragPointer(at(0.3, 0.4), at(0.6, 0.7)));
        QTRY_COMPARE(doc.annotations().size(), before + 1);
        QCOMPARE(doc.annotations().last().kind, Shot::Tool::rect);
        window->close();
        QTRY_VERIFY(editorWindow() == nullptr);
    }

    // Closed, the editor holds no picture and no history, only the edit; reopened (the command
    // bar's Screenshot Editor) it shows the picture read again from its file with the same
    // marks. A file written while the editor is open keeps the picture in memory instead; one
    // that changed or went while it was closed opens as it now is.
    void closedEditorReopensOnItsFileWithTheMarks()
    {
        const QString file = writePicture(QStringLiteral("Screenshot reopen.png"), QSize(1600, 1000), Qt::blue);
        QVERIFY(!file.isEmpty());
        QQuickWindow* window = openWithMarks(file);
        QVERIFY(window);
        ShotDocument& doc = m_app->store<ShotDocument>();
        const QImage picture = doc.image();
        const QList<Annotation> marks = doc.annotations();
        const QSizeF canvasSize = doc.canvasSize();
        const auto reopen = [this] {
            m_app->perform(AppActions::AppAction::ScreenshotEditor);
            return QTest::qWaitFor([] { return editorWindow() != nullptr; }, 5000);
        };
        const auto close = [] {
            editorWindow()->close();
            return QTest::qWaitFor([] { return editorWindow() == nullptr; }, 3000);
        };

        QVERIFY(close());
        QVERIFY(doc.image().isNull());
        QVERIFY(!doc.canUndo());
        QCOMPARE(doc.annotations(), marks);
        QCOMPARE(doc.canvasSize(), canvasSize);
        QVERIFY(reopen());
        QCOMPARE(editorWindow()->title(), QStringLiteral("Screenshot reopen"));
        QCOMPARE(doc.image(), picture);
        QCOMPARE(doc.annotations(), marks);
        QCOMPARE(doc.sourceUrl(), QUrl::fromLocalFile(file));
        QTRY_VERIFY(named(editorWindow()->contentItem(), QStringLiteral("canvas"))->isVisible());

        // Written over while the editor is open: the picture the marks were made on stays.
        QVERIFY(!writePicture(QStringLiteral("Screenshot reopen.png"), QSize(800, 600), Qt::red).isEmpty());
        QVERIFY(close());
        QCOMPARE(doc.image(), picture);
        QVERIFY(reopen());
        QCOMPARE(doc.image(), picture);
        QCOMPARE(doc.annotations(), marks);

        // Changed while it was closed: the file as it is now, without the earlier marks.
        QVERIFY(!writePicture(QStringLiteral("Screenshot other.png"), QSize(1600, 1000), Qt::green).isEmpty());
        emit m_app->store<FileActions>().editRequested(QDir::homePath() + QStringLiteral("/Screenshot other.png"));
        QTRY_COMPARE(doc.image().size(), QSize(1600, 1000));
        QVERIFY(close());
        QVERIFY(doc.image().isNull());
        QVERIFY(!writePicture(QStringLiteral("Screenshot other.png"), QSize(900, 500), Qt::red).isEmpty());
        QVERIFY(reopen());
        QCOMPARE(doc.image().size(), QSize(900, 500));
        QVERIFY(doc.annotations().isEmpty());

        // Gone while it was closed: the editor opens empty, inviting a drop.
        QVERIFY(close());
        QVERIFY(QFile::remove(QDir::homePath() + QStringLiteral("/Screenshot other.png")));
        QVERIFY(reopen());
        QVERIFY(doc.image().isNull());
        QVERIFY(doc.annotations().isEmpty());
        QVERIFY(close());
    }

    // Ctrl+S, the save panel answered with Return on its proposed name, then the window closed:
    // the saved file holds the marks, and the reopened editor still has the picture and marks.
    void saveThenCloseLosesNothing()
    {
        const QString file = writePicture(QStringLiteral("Screenshot save.png"), QSize(1600, 1000), Qt::blue);
        QVERIFY(!file.isEmpty());
        QQuickWindow* window = openWithMarks(file);
        QVERIFY(window);
        ShotDocument& doc = m_app->store<ShotDocument>();
        const QImage picture = doc.image();
        const QList<Annotation> marks = doc.annotations();
        const QImage expected = doc.render().convertToFormat(QImage::Format_ARGB32);
        const QString saved = QDir::homePath() + QStringLiteral("/Screenshot save (edited).png");

        // The panel runs its own event loop: it is answered from a timer, once it has the keyboard.
        QTimer answer;
        bool answered = false;
        connect(&answer, &QTimer::timeout, this, [&answered] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (answered || !panel || !panel->windowHandle() || QGuiApplication::focusWindow() != panel->windowHandle())
                return;
            answered = true;
            xdo(QStringLiteral("key Return"));
        });
        answer.start(100);
        QVERIFY(xdo(QStringLiteral("key ctrl+s")));
        QTRY_VERIFY_WITH_TIMEOUT(answered && QFileInfo::exists(saved), 15000);
        answer.stop();
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QCOMPARE(QImage(saved).convertToFormat(QImage::Format_ARGB32), expected);

        window->close();
        QTRY_VERIFY(editorWindow() == nullptr);
        QCOMPARE(QImage(saved).convertToFormat(QImage::Format_ARGB32), expected);
        m_app->perform(AppActions::AppAction::ScreenshotEditor);
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow() != nullptr, 5000);
        QCOMPARE(doc.image(), picture);
        QCOMPARE(doc.annotations(), marks);
        editorWindow()->close();
    }

    // The background colour dialog's eye dropper takes the pointer until a click picks a colour;
    // the editor closed meanwhile (by the window manager) gives the pointer and its cursor back,
    // without a word in the log.
    void eyeDropperEndsWithTheEditor()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("eyeDropper")));
        const QString file = writePicture(QStringLiteral("Screenshot dropper.png"), QSize(1200, 800), Qt::blue);
        QVERIFY(!file.isEmpty());
        emit m_app->store<FileActions>().editRequested(file);
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow() != nullptr, 5000);
        QQuickWindow* window = editorWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const auto click = [window](const QString& name) {
            QQuickItem* item = named(window->contentItem(), name);
            if (!item || !item->isVisible())
                return false;
            const QPoint at = item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2)).toPoint();
            return movePointerTo(at.x(), at.y()) && xdo(QStringLiteral("click 1"));
        };
        QVERIFY(click(QStringLiteral("solidColour")));
        // Clicked again while the dialog is still coming in and the click went nowhere.
        QTRY_VERIFY_WITH_TIMEOUT((QGuiApplication::overrideCursor() == nullptr && click(QStringLiteral("eyeDropperButton")), QGuiApplication::overrideCursor() != nullptr), 10000);

        window->close();
        QTRY_VERIFY(editorWindow() == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::overrideCursor() == nullptr, 5000);
        // The user's next click lands on whatever is there, and no pick is left to end.
        QVERIFY(movePointerTo(300, 300) && xdo(QStringLiteral("click 1")));
        // What must not come: a pick ended by that click, which lands outside this process's
        // windows and so tells nothing when it has been handled: the span.
        QuietSpan::hold();
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // Capture runs the desktop's region capture (here maim, its region chosen by a drag of the
    // pointer) into the screenshot folder and opens the editor on the new file.
    void captureOpensTheEditorOnTheRegion()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("maim")).isEmpty())
            HALVANE_CANT_RUN("maim isn't installed");
        QTRY_VERIFY(editorWindow() == nullptr);
        const QString folder = ScreenshotStore::folder();
        const QStringList before = QDir(folder).entryList(QDir::Files);
        m_app->store<ScreenshotStore>().capture();
        // The notch closes first, then the tool starts and takes the pointer.
        QTRY_VERIFY_WITH_TIMEOUT(pointerGrabbedElsewhere(), 30000);
        QVERIFY(dragPointer(QPoint(200, 200), QPoint(520, 400), DragOver::anotherProgram));
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow() != nullptr, 10000);
        QStringList added = QDir(folder).entryList(QDir::Files);
        for (const QString& name : before)
            added.removeAll(name);
        QCOMPARE(added.size(), 1);
        QVERIFY(added.first().startsWith(QStringLiteral("Screenshot ")));
        const QSize size = m_app->store<ShotDocument>().image().size();
        QVERIFY2(qAbs(size.width() - 320) <= 2 && qAbs(size.height() - 200) <= 2,
                 qPrintable(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height())));
        QCOMPARE(m_app->store<ShotDocument>().sourceUrl(), QUrl::fromLocalFile(folder + QLatin1Char('/') + added.first()));
        QVERIFY(!m_app->store<ScreenshotStore>().hasFresh());
        editorWindow()->close();
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestEditorOnScreen, QApplication::setQuitOnLastWindowClosed(false))

#include "tst_editoronscreen.moc"
