// The feedback form drawn off-screen for each kind, and its window's keys with the notch's key
// rules installed as in the app: Escape cancels (and still closes the notch), Return in the
// message box is a line break.

#include "QmlWarnings.h"
#include "Notch/NotchFakes.h"
#include "Notch/NotchInput.h"
#include "Notch/NotchTabKind.h"
#include "Notch/SymbolImageProvider.h"
#include "Onboarding/FeedbackState.h"
#include "TestHome.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

using Kind = FeedbackState::Kind;

// Stands in for the real hand-off. report() is fixed text, so the form doesn't vary with the
// machine; send() counts its calls, keeps the latest body and returns false.
struct CountingHandOff final : FeedbackHandOff {
    QString report() override { return QStringLiteral("Halvane dev (0)\nLinux 6.1.0 \u00B7 Debian\nLocale en_GB"); }
    bool send(const QString&, const QString& b, const std::optional<QString>&) override
    {
        ++sends;
        body = b;
        return false;
    }
    int sends = 0;
    QString body;
};

// Sends one key click per character to the window, so the text lands in whichever item holds the
// focus. Nothing here sets that focus: windowKeys() relies on the form giving it to the message
// box.
void type(QWindow* window, const char* text)
{
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// mkpath() also succeeds when the folder exists, so repeated runs overwrite the same pictures. Its
// result isn't checked here; a folder that can't be made shows up as a failed save() in renders().
QString outputDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/feedback-renders");
    QDir().mkpath(dir);
    return dir;
}

// Pixels far from the window's grey: the form's texts, fields and buttons.
int inkPixels(const QImage& image)
{
    // The window's #1c1c1e has a qGray of 28, well under the limit of 120, so a form that draws
    // only its background counts 0.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) > 120;
    return n;
}

QString textOf(QObject* root, const char* name)
{
    QObject* item = root->findChild<QObject*>(QLatin1String(name));
    return item ? item->property("text").toString() : QStringLiteral("<none>");
}

} // namespace

class TestFeedbackView : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    void renders_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("title");
        QTest::newRow("bug") << Kind::Bug << "Report a bug";
        QTest::newRow("feedback") << Kind::Feedback << "Send feedback";
        QTest::newRow("idea") << Kind::Idea << "Send feedback";
    }

    void renders()
    {
        QFETCH(Kind, kind);
        CountingHandOff handOff;
        FeedbackState state(handOff, Defaults::shared());
        state.setKind(kind);
        // The options hold a pointer to state, so state has to live until render() returns.
        OffscreenRenderer::Options options;
        options.singletons = {&state};
        options.properties = {{"initialPreview", true}};
        options.background = QColor("#1c1c1e");
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view("Feedback/FeedbackView"), {560, 560},
                                                     options);
        // error() may only be read when there is no image, and the message can be evaluated even
        // when the check passes, hence the conditional.
        QVERIFY2(image.has_value(), image ? "" : qPrintable(image.error().message));
        QVERIFY(image->save(outputDir() + QStringLiteral("/%1.png").arg(FeedbackState::raw(kind))));
        // 1500 of the 313,600 pixels is about half a percent: enough to catch an empty form,
        // without tying the test to exact glyph shapes.
        QVERIFY2(inkPixels(*image) > 1500, qPrintable(QString::number(inkPixels(*image))));
    }

    // The window as the app opens it, with its texts, and Escape / Return as the user types them.
    void windowKeys()
    {
        CountingHandOff handOff;
        // Declared before the engine so that it is destroyed after it; the QML objects refer to
        // this state.
        FeedbackState state(handOff, Defaults::shared());
        state.setKind(Kind::Bug);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The engine takes ownership of the provider, so it isn't deleted here.
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        ViewSingletons::provide(engine, &state);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Halvane/FeedbackWindow.qml")));
        // The QPointer turns null if closing deletes the window, which the last lines depend on.
        // It doesn't own the window. A failed load, or a root that isn't a QQuickWindow, gives
        // null and fails the next check.
        QPointer<QQuickWindow> window = qobject_cast<QQuickWindow*>(component.create());
        QVERIFY2(window, qPrintable(component.errorString()));
        window->setObjectName(QStringLiteral("feedback"));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->title(), QStringLiteral("Send Feedback"));
        QCOMPARE(window->width(), 560);
        QVERIFY(window->height() > 300);
        QObject* root = window.data();
        QCOMPARE(textOf(root, "formTitle"), QStringLiteral("Report a bug"));
        QCOMPARE(textOf(root, "send"), QStringLiteral("Send Report"));
        QCOMPARE(textOf(root, "prompt"),
                 QStringLiteral("What happened, and what did you expect? Steps to make it happen again help a lot."));
        // The subtitle wraps in the fixed width rather than losing its end.
        const QString subtitle = QStringLiteral("Goes straight to the person who builds Halvane.");
        // Counted so that the checks inside the loop are known to have run: with no matching item
        // the loop would pass without testing anything.
        int subtitles = 0;
        for (QQuickItem* item : window->findChildren<QQuickItem*>())
            if (item->property("text").toString() == subtitle) {
                ++subtitles;
                QVERIFY(!item->property("truncated").toBool());
                // The item's bottom edge, mapped to scene coordinates, has to lie inside the
                // window.
                QVERIFY(item->mapToScene({0, item->height()}).y() <= window->height());
            }
        QCOMPARE(subtitles, 1);

        ControllerRig rig;
        NotchInput input(rig.model, *rig.controller, [] { return nullptr; });
        // Installed on the application, the filter sees key events before the feedback window
        // does, which is the situation under test.
        qApp->installEventFilter(&input);
        // The notch is opened first, so that it has something to lose: typing must leave it open
        // and Escape must close it.
        rig.controller->expand(NotchTab(NotchTab::Kind::Agents), true);

        // Typed into the message box, Return is a line break, not a send.
        type(window, "Crash");
        QTest::keyClick(window, Qt::Key_Return);
        type(window, "x");
        QCOMPARE(handOff.sends, 0);
        QObject* message = root->findChild<QObject*>(QStringLiteral("message"));
        QVERIFY(message);
        QCOMPARE(message->property("text").toString(), QStringLiteral("Crash\nx"));
        QVERIFY(rig.model.expanded()); // typing in the app's window is none of the notch's business

        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!rig.model.expanded());
        // Either outcome counts as closed, the window deleted or only hidden, and it may take a
        // few turns of the event loop.
        QTRY_VERIFY(!window || !window->isVisible());
        qApp->removeEventFilter(&input);
        // Does nothing if the window has already gone. Otherwise it is deleted here, before the
        // engine that its QML objects run on.
        delete window;
    }
};

HALVANE_TEST_GUI_MAIN(TestFeedbackView)
#include "tst_feedbackview.moc"
