/*
 * Checks the step logic of the welcome flow: which moves are allowed, which tint each step has,
 * and what is saved at which moment. Each test builds an OnboardingFlow on the shared m_defaults,
 * which init() resets first, and the tests that save also join it to an OnboardingSession with
 * setSession(). They then drive the flow by calls and read the outcome from the settings, the
 * NotchModel or the FakeOpener. The session opens the notch only after a delay, so those tests
 * sample the opener at a chosen time with Settle::atTimer and wait for the sample.
 */
#include "Settle.h"
#include "Notch/NotchModel.h"
#include "Onboarding/OnboardingFlow.h"
#include "Onboarding/OnboardingSession.h"
#include "Onboarding/Pack.h"
#include "Support/Settings/NotchSettings.h"
#include "Support/Settings/OnboardingSettings.h"
#include "OwnDefaults.h"
#include "TestHome.h"

#include <QSignalSpy>

namespace {

// Counts the requests to open the notch instead of opening one. The session is given its address,
// so the tests declare it before the session.
struct FakeOpener final : NotchOpener {
    int expansions = 0;
    void expandByHotkey() override { ++expansions; }
};

} // namespace

class TestOnboardingFlow : public QObject {
    Q_OBJECT
private slots:
    void init() { m_defaults.reset(); }

    void initialPacks_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("packs");
        // The invalid QVariant stands for a setting that was never saved. It and a saved empty
        // list both fall back to the everyday pack.
        QTest::newRow("none saved") << QVariant() << QStringList{"everyday"};
        QTest::newRow("saved empty") << QVariant(QVariantList{}) << QStringList{"everyday"};
        // The saved order isn't kept: "developer, work" comes back as "work, developer".
        QTest::newRow("saved work and developer")
            << QVariant(QVariantList{"developer", "work"}) << QStringList{"work", "developer"};
    }
    void initialPacks()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, packs);
        // Written before the flow is built, because the flow's first choice of packs is taken from
        // it.
        m_defaults->setValue(QStringLiteral("packs"), stored);
        OnboardingFlow flow(*m_defaults);
        QCOMPARE(flow.step(), 0);
        QVERIFY(flow.forward());
        QCOMPARE(flow.packs(), packs);
    }

    void packsStepNeedsAChoiceAndAppliesItOnLeaving()
    {
        NotchModel model{*m_defaults};
        OnboardingSession session(model, *m_defaults);
        OnboardingFlow flow(*m_defaults);
        flow.setSession(&session);
        flow.next();
        QCOMPARE(flow.step(), 1);
        // With nothing saved the flow starts with "everyday" chosen, so a single toggle empties
        // the choice.
        flow.toggle("everyday");
        QVERIFY(flow.packs().isEmpty());
        QVERIFY(!flow.canContinue());
        QCOMPARE(flow.tint(), Packs::tint(Pack::Everyday)); // orange with nothing chosen
        // next() has to refuse by itself, since a key press can reach it without going through the
        // button.
        flow.next(); // Return while the button is disabled
        QCOMPARE(flow.step(), 1);
        // Looks for the key itself, as reading the setting would give a value even when nothing
        // had been written.
        QVERIFY(!m_defaults->contains("packs"));

        flow.toggle("creative");
        QVERIFY(flow.canContinue());
        // Leaving the packs step is what applies the choice: it saves the packs and also moves the
        // model to the chosen pack's tab, here "screenshots".
        flow.next();
        QCOMPARE(flow.step(), 2);
        QCOMPARE(m_defaults->get(Settings::packs), QStringList{"creative"});
        QCOMPARE(model.tabKey(), QStringLiteral("screenshots"));
        QCOMPARE(flow.tint(), Packs::purple());
        // Only the packs step gates: step 2 continues with nothing chosen.
        flow.setPacks({});
        QVERIFY(flow.canContinue());
    }

    void tint_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("packs");
        QTest::addColumn<QColor>("tint");
        QTest::newRow("welcome") << 0 << QStringList{"creative"} << Packs::purple();
        QTest::newRow("packs, creative") << 1 << QStringList{"creative"} << Packs::tint(Pack::Creative);
        QTest::newRow("packs, work") << 1 << QStringList{"work"} << Packs::tint(Pack::Work);
        QTest::newRow("packs, developer") << 1 << QStringList{"developer"} << Packs::tint(Pack::Developer);
        // The list starts with "developer", yet the tint is Creative's: the order in which the
        // packs are declared decides, not the order in which they were chosen.
        QTest::newRow("packs, several: the first declared")
            << 1 << QStringList{"developer", "work", "creative"} << Packs::tint(Pack::Creative);
        QTest::newRow("packs, none") << 1 << QStringList{} << Packs::tint(Pack::Everyday);
        QTest::newRow("try it") << 2 << QStringList{"creative"} << Packs::purple();
        QTest::newRow("done") << 5 << QStringList{"work"} << Packs::purple();
    }
    void tint()
    {
        QFETCH(int, step);
        QFETCH(QStringList, packs);
        QFETCH(QColor, tint);
        OnboardingFlow flow(*m_defaults);
        flow.setPacks(packs);
        // go() jumps straight to any step, past the check that next() makes, so the rows can reach
        // step 1 or 5 with any packs, even none.
        flow.go(step);
        QCOMPARE(flow.tint(), tint);
    }

    void dotsAndBackOnlyGoBackward()
    {
        OnboardingFlow flow(*m_defaults);
        flow.go(3);
        // forward() tells the direction of the latest move: true after the jump from 0 to 3, false
        // after going back to 2.
        QVERIFY(flow.forward());
        flow.back();
        QCOMPARE(flow.step(), 2);
        QVERIFY(!flow.forward());
        // From step 2, the dot ahead (4) and the dot of the current step (2) do nothing; only an
        // earlier one, such as 0, moves the flow.
        flow.dotTapped(4);
        flow.dotTapped(2);
        QCOMPARE(flow.step(), 2);
        flow.dotTapped(0);
        QCOMPARE(flow.step(), 0);
        flow.back(); // no back button on the first step
        QCOMPARE(flow.step(), 0);
        flow.go(5);
        flow.back(); // nor on the last
        QCOMPARE(flow.step(), 5);
        flow.next();
        QCOMPARE(flow.step(), 5);
    }

    void finishStoresEverythingAndOpensTheNotchLater()
    {
        NotchModel model{*m_defaults};
        FakeOpener opener;
        OnboardingSession session(model, *m_defaults, &opener);
        // On the heap, so that the test can delete it between finish() and the delayed opening, as
        // closing the window would.
        auto* flow = new OnboardingFlow(*m_defaults);
        flow->setSession(&session);
        flow->setPacks({"everyday"});
        flow->go(5);
        QSignalSpy closing(flow, &OnboardingFlow::closeRequested);
        flow->finish(true);
        QCOMPARE(closing.count(), 1);
        // go(5) skipped the packs step, so nothing had applied this choice yet: finish() has to
        // save it itself.
        QCOMPARE(m_defaults->get(Settings::packs), QStringList{"everyday"});
        // value(0) gives an empty string for an empty list, so a missing order fails the
        // comparison instead of stopping the program.
        QCOMPARE(m_defaults->get(Settings::tabOrder).value(0), QStringLiteral("media"));
        // Every built-in tab the pack doesn't bring is hidden.
        QCOMPARE(m_defaults->get(Settings::hiddenTabs).size(),
                 NotchTab::builtIns().size() - Packs::tabs(Pack::Everyday).size());
        QVERIFY(m_defaults->get(Settings::onboarded));
        // The window that asked is gone before the notch opens.
        delete flow;
        QCOMPARE(opener.expansions, 0);
        // Sampled by a timer at half the delay, so a notch that opens too early is caught even
        // when the test's own polling runs late.
        const auto halfway = Settle::atTimer<int>(OnboardingSession::kOpenDelayMs / 2, [&] { return opener.expansions; });
        QTRY_VERIFY_WITH_TIMEOUT(halfway->has_value(), Settle::limitMs);
        QCOMPARE(**halfway, 0);
        QTRY_COMPARE_WITH_TIMEOUT(opener.expansions, 1, 2000);
    }

    void finishWithoutOpeningOrWithoutANotch()
    {
        NotchModel model{*m_defaults};
        FakeOpener opener;
        {
            // The inner scope ends this session and its flow before the second pair is built on
            // the same model.
            OnboardingSession session(model, *m_defaults, &opener);
            OnboardingFlow flow(*m_defaults);
            flow.setSession(&session);
            flow.finish(false);
            // Read once a timer of the delay the notch opens after, started by the finish, would have fired.
            const auto after = Settle::atTimer<int>(OnboardingSession::kOpenDelayMs, [&] { return opener.expansions; });
            QTRY_VERIFY_WITH_TIMEOUT(after->has_value(), Settle::limitMs);
            QCOMPARE(**after, 0);
        }
        // Without an opener the delayed step must do nothing. The test waits out the full delay,
        // so a use of the null pointer would show up here.
        OnboardingSession noNotch(model, *m_defaults, nullptr);
        OnboardingFlow flow(*m_defaults);
        flow.setSession(&noNotch);
        flow.finish(true);
        const auto opened = Settle::atTimer<bool>(OnboardingSession::kOpenDelayMs, [] { return true; });
        QTRY_VERIFY_WITH_TIMEOUT(opened->has_value(), Settle::limitMs); // the timer with no notch to open has fired
        QVERIFY(m_defaults->get(Settings::onboarded));
    }

    void closingEarly_data()
    {
        QTest::addColumn<int>("closeOnStep");
        QTest::addColumn<QStringList>("storedPacks");
        QTest::newRow("on the packs step, before Continue") << 1 << QStringList{};
        QTest::newRow("after the packs step") << 2 << QStringList{"work"};
    }
    void closingEarly()
    {
        QFETCH(int, closeOnStep);
        QFETCH(QStringList, storedPacks);
        NotchModel model{*m_defaults};
        OnboardingSession session(model, *m_defaults);
        OnboardingFlow flow(*m_defaults);
        flow.setSession(&session);
        flow.next();
        flow.setPacks({"work"});
        // In the second row this step applies "work" before the choice changes; the first row
        // closes while still on step 1.
        if (closeOnStep == 2)
            flow.next();
        flow.setPacks({"creative"}); // a later change that no step applied
        // Closing marks the onboarding as done but saves no packs. The unapplied "creative" is
        // dropped, leaving an empty list in the first row and "work" in the second.
        flow.closed();
        QVERIFY(m_defaults->get(Settings::onboarded));
        QCOMPARE(m_defaults->get(Settings::packs), storedPacks);
    }

private:
    OwnDefaults m_defaults;
};

HALVANE_TEST_GUI_MAIN(TestOnboardingFlow)
#include "tst_onboardingflow.moc"
