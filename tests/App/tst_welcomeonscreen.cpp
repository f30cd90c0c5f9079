// The welcome window on a real X server (a private Xvfb), from a first launch to an open notch.

#include "App/AppDelegate.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchWindowController.h"
#include "Support/Defaults.h"
#include "TestHome.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickWindow>

namespace {

QWindow* welcomeWindow()
{
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->objectName() == QLatin1String("welcome") && w->isVisible())
            return w;
    return nullptr;
}

int welcomeStep()
{
    QWindow* window = welcomeWindow();
    const QVariant flow = window ? window->property("flowStep") : QVariant();
    return flow.isValid() ? flow.toInt() : -1;
}

QJsonObject storedSettings()
{
    QFile file(Defaults::defaultFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

class TestWelcomeOnScreen : public QObject {
    Q_OBJECT
    std::unique_ptr<AppDelegate> m_app;

private slots:
    void cleanupTestCase() { m_app.reset(); }
    void init() { QmlWarnings::failTest(); }

    void firstLaunchToAnOpenNotch()
    {
        m_app = std::make_unique<AppDelegate>();
        m_app->launch();
        QVERIFY(m_app->notch());
        QTRY_VERIFY(welcomeWindow());
        QWindow* window = welcomeWindow();
        QCOMPARE(window->title(), QStringLiteral("Welcome to Halvane"));
        QCOMPARE(window->size(), QSize(900, 590));
        QTRY_VERIFY(window->isExposed());
        window->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), window);
        QCOMPARE(welcomeStep(), 0);

        // Return through every step: Get started, Continue (the everyday pack), Next, Next,
        // Continue, Open my notch.
        const QPointer<QWindow> alive = window;
        for (int step = 0; step < 6; ++step) {
            QTRY_COMPARE(welcomeStep(), step);
            QTest::keyClick(window, Qt::Key_Return);
        }
        QTRY_VERIFY(!alive);
        const QJsonObject stored = storedSettings();
        QCOMPARE(stored.value("packs").toArray(), QJsonArray{"everyday"});
        QCOMPARE(stored.value("tabOrder").toArray().first().toString(), QStringLiteral("media"));
        QCOMPARE(stored.value("hiddenTabs").toArray().size(), 7);
        QCOMPARE(stored.value("onboarded").toBool(), true);
        QVERIFY(!m_app->store<NotchModel>().expanded());
        QTRY_VERIFY_WITH_TIMEOUT(m_app->store<NotchModel>().expanded(), 3000);
        QCOMPARE(m_app->store<NotchModel>().tabKey(), QStringLiteral("media"));
        m_app->notch()->collapse();
    }

    void reopenedFromTheTrayEntryAtTheFirstStep()
    {
        m_app->perform(AppActions::AppAction::Welcome);
        QTRY_VERIFY(welcomeWindow());
        QTRY_COMPARE(welcomeStep(), 0);
        // Closed early, it applies nothing and stays done.
        welcomeWindow()->close();
        QTRY_VERIFY(!welcomeWindow());
        QCOMPARE(storedSettings().value("onboarded").toBool(), true);
    }

    void aRelaunchOpensNoWelcomeWindow()
    {
        m_app.reset();
        m_app = std::make_unique<AppDelegate>();
        m_app->launch();
        QTest::qWait(500);
        QVERIFY(!welcomeWindow());
    }
};

HALVANE_XVFB_TEST_MAIN(QApplication, TestWelcomeOnScreen)
#include "tst_welcomeonscreen.moc"
