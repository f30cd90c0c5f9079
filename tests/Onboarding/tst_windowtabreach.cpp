// The welcome window's pages from the keyboard: Tab reaches every control the pointer can use,
// and Space on a pack card picks it as a click does.

#include "Command/CommandStore.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Onboarding/OnboardingSession.h"
#include "Support/Defaults.h"
#include "TabReach.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"

namespace {

// The welcome window shown on `step`, with the everyday pack chosen, drawn settled and active.
struct WelcomeWindow {
    NotchModel model{Defaults::shared()};
    CommandStore command{Defaults::shared()};
    NotchGeometry geometry;
    OnboardingSession session{model, Defaults::shared()};
    std::unique_ptr<QQuickView> window;

    explicit WelcomeWindow(int step)
    {
        session.setCommand(&command);
        ViewHarness::stores() = {&model, &command, &geometry, &session};
        window = ViewHarness::show("Onboarding/OnboardingView", {900, 590},
                                   {{"initialStep", step}, {"initialPacks", QStringList{"everyday"}}, {"animated", false}});
        if (window)
            window->requestActivate();
    }
    bool active() const { return window && QTest::qWaitForWindowActive(window.get()); }
};

} // namespace

class TestWindowTabReach : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    void welcomePages_data()
    {
        QTest::addColumn<int>("step");
        for (const auto& [name, step] : {std::pair{"welcome", 0}, {"packs", 1}, {"try it", 2}, {"search", 3}, {"permissions", 4}, {"done", 5}})
            QTest::newRow(name) << step;
    }
    void welcomePages()
    {
        QFETCH(int, step);
        const WelcomeWindow welcome(step);
        QVERIFY(welcome.active());
        const QStringList missed = TabReach::missed(welcome.window.get());
        QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("Tab never reaches: ") + missed.join(QStringLiteral("; "))));
    }

    // The packs page: a pack card is picked with Space, as a click picks it (Return goes on to
    // the next page, there as everywhere in the window).
    void packCardTakesSpace()
    {
        const WelcomeWindow welcome(1);
        QVERIFY(welcome.active());
        QQuickView* window = welcome.window.get();
        QQuickItem* card = nullptr;
        for (int press = 0; press < 100 && !card; ++press) {
            QTest::keyClick(window, Qt::Key_Tab);
            for (QQuickItem* at = window->activeFocusItem(); at && !card; at = at->parentItem())
                if (at->property("on").isValid() && at->property("info").isValid())
                    card = at;
        }
        QVERIFY2(card, "Tab reaches a pack card");
        const bool before = card->property("on").toBool();
        QTest::keyClick(window, Qt::Key_Space);
        QTRY_COMPARE(card->property("on").toBool(), !before);
    }
};

HALVANE_TEST_GUI_MAIN(TestWindowTabReach)
#include "tst_windowtabreach.moc"
