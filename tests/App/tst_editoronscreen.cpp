// The screenshot editor's window on a real X server (a private Xvfb), in the app as launched:
// opened on a picture, marks dragged with xdotool's pointer, then Ctrl+Return puts the canvas
// on the clipboard, which another program (xclip) reads back, and the notch confirms the copy;
// and a capture of a screen region that opens the editor on the new screenshot.
#include "Actions/FileActions.h"
#include "App/AppDelegate.h"
#include "Editor/ScreenshotStore.h"
#include "Editor/ShotDocument.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "QuickItems.h"
#include "TestHome.h"
#include "XvfbTest.h"

#include <QApplication>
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

// A press at `from`, a few steps of the pointer, a release at `to`, as a hand would drag.
bool drag(QPoint from, QPoint to)
{
    if (!movePointerTo(from.x(), from.y()) || !xdo(QStringLiteral("mousedown 1")))
        return false;
    for (int step = 1; step <= 4; ++step) {
        const QPoint at = from + (to - from) * step / 4;
        QTest::qWait(30);
        if (!movePointerTo(at.x(), at.y()))
            return false;
    }
    QTest::qWait(30);
    return xdo(QStringLiteral("mouseup 1"));
}

} // namespace

class TestEditorOnScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppDelegate> m_app;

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
        emit m_app->fileActions().editRequested(file);
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow() != nullptr, 5000);
        QQuickWindow* window = editorWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), QStringLiteral("Screenshot fixture"));
        ShotDocument& doc = m_app->shotDocument();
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
        QVERIFY(drag(at(0.3, 0.3), at(0.6, 0.5)));
        QTRY_COMPARE(doc.annotations().size(), 1);
        QCOMPARE(doc.annotations().at(0).kind, Annotation::Kind::arrow);

        QVERIFY(xdo(QStringLiteral("key r")));
        QTRY_COMPARE(doc.tool(), Shot::Tool::rect);
        QVERIFY(xdo(QStringLiteral("keydown shift")));
        const bool dragged = drag(at(0.2, 0.6), at(0.45, 0.7));
        QVERIFY(xdo(QStringLiteral("keyup shift")));
        QVERIFY(dragged);
        QTRY_COMPARE(doc.annotations().size(), 2);
        const Annotation square = doc.annotations().at(1);
        QCOMPARE(square.kind, Annotation::Kind::rect);
        const QRectF onCanvas = square.rect();
        const QSizeF canvasSize = doc.canvasSize();
        // Shot coordinates are fractions of the shot: square on screen means equal in pixels.
        const double w = onCanvas.width() * doc.image().width(), h = onCanvas.height() * doc.image().height();
        QVERIFY2(qAbs(w - h) <= 2, qPrintable(QStringLiteral("%1 × %2").arg(w).arg(h)));
        QVERIFY(w > 50);

        QVERIFY(xdo(QStringLiteral("key ctrl+Return")));
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow() == nullptr, 3000);
        QTRY_VERIFY(m_app->model().flashMessage().has_value());
        QCOMPARE(m_app->model().flashMessage()->text, QStringLiteral("Copied"));

        // Another program reads the clipboard while this one serves it.
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"), QStringLiteral("-o")});
        QTRY_VERIFY_WITH_TIMEOUT(xclip.state() == QProcess::NotRunning, 10000);
        QCOMPARE(xclip.exitCode(), 0);
        const QImage copied = QImage::fromData(xclip.readAllStandardOutput(), "PNG");
        QVERIFY(!copied.isNull());
        QCOMPARE(copied.size(), canvasSize.toSize());
    }

    // Capture runs the desktop's region capture (here maim, its region chosen by a drag of the
    // pointer) into the screenshot folder and opens the editor on the new file.
    void captureOpensTheEditorOnTheRegion()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("maim")).isEmpty())
            QSKIP("maim isn't installed");
        QTRY_VERIFY(editorWindow() == nullptr);
        const QString folder = ScreenshotStore::folder();
        const QStringList before = QDir(folder).entryList(QDir::Files);
        m_app->screenshots().capture();
        // The notch closes first, then the tool starts and takes the pointer.
        QTest::qWait(1500);
        QVERIFY(drag(QPoint(200, 200), QPoint(520, 400)));
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow() != nullptr, 10000);
        QStringList added = QDir(folder).entryList(QDir::Files);
        for (const QString& name : before)
            added.removeAll(name);
        QCOMPARE(added.size(), 1);
        QVERIFY(added.first().startsWith(QStringLiteral("Screenshot ")));
        const QSize size = m_app->shotDocument().image().size();
        QVERIFY2(qAbs(size.width() - 320) <= 2 && qAbs(size.height() - 200) <= 2,
                 qPrintable(QStringLiteral("%1 × %2").arg(size.width()).arg(size.height())));
        QCOMPARE(m_app->shotDocument().sourceUrl(), QUrl::fromLocalFile(folder + QLatin1Char('/') + added.first()));
        QVERIFY(!m_app->screenshots().hasFresh());
        editorWindow()->close();
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestEditorOnScreen, QApplication::setQuitOnLastWindowClosed(false))

#include "tst_editoronscreen.moc"
