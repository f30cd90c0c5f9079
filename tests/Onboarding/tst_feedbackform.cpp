// The feedback form: the subject and body it composes, when Send works, what a kind change
// keeps, the reply address it remembers, and the close after a compose service took the message.

#include "Onboarding/Feedback.h"
#include "Onboarding/FeedbackForm.h"
#include "Onboarding/FeedbackState.h"
#include "Support/Settings/OnboardingSettings.h"
#include "OwnDefaults.h"
#include "TestHome.h"

#include <QSignalSpy>

namespace {

using Kind = FeedbackState::Kind;

// Stands in for the real hand-off: it keeps the arguments of the latest send, counts the calls and
// returns the answer the test has set. No mail program or clipboard is touched.
struct FakeHandOff final : FeedbackHandOff {
    QString report() override { return QStringLiteral("Halvane dev (0)"); }
    bool send(const QString& s, const QString& b, const std::optional<QString>& d) override
    {
        ++sends;
        subject = s;
        body = b;
        details = d;
        return answer;
    }
    // True plays a compose service that took the message, false the fallback where the user pastes
    // the report. The form picks its result line by it, and the test with true also waits for the
    // delayed close.
    bool answer = false;
    int sends = 0;
    QString subject;
    QString body;
    // Empty when the form sent no details, which is different from sending an empty text.
    std::optional<QString> details;
};

} // namespace

class TestFeedbackForm : public QObject {
    Q_OBJECT

private slots:
    // QTest runs this before each test function and each data row, so an address stored by one
    // test is not found by the next.
    void init() { m_defaults.reset(); }

    void subjects_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("subject");
        const QString sixty = QString(60, QLatin1Char('a'));
        // The limit of 60 applies to the message's line alone; the "Halvane Bug: " prefix comes on
        // top of it.
        QTest::newRow("80 characters cut to 60") << Kind::Bug << sixty + QString(20, QLatin1Char('b'))
                                                 << "Halvane Bug: " + sixty;
        // A line of exactly 60 loses nothing, and the text after the line break stays out of the
        // subject.
        QTest::newRow("exactly 60 kept") << Kind::Bug << sixty + "\nmore"
                                         << "Halvane Bug: " + sixty;
        // Empty lines are passed over, but the chosen line is not trimmed: its two leading spaces
        // follow the one in the prefix.
        QTest::newRow("leading empty lines skipped") << Kind::Feedback << "\n\n  Crash on open\nDetails"
                                                     << "Halvane Feedback:   Crash on open";
        // Only a line with no characters is skipped. Three spaces make a line, so they become the
        // subject and "second" is not reached.
        QTest::newRow("a line of spaces counts") << Kind::Feedback << "\n   \nsecond"
                                                 << "Halvane Feedback:    ";
        // The hand and its skin tone are two code points and four UTF-16 units, yet count as one
        // character: 59 + 1 = 60, so only the z is cut. Counting QChars would split the emoji and
        // leave half a surrogate pair.
        QTest::newRow("emoji at the cut is one") << Kind::Bug << QString(59, QLatin1Char('a')) + "👋🏽z"
                                                 << "Halvane Bug: " + QString(59, QLatin1Char('a')) + "👋🏽";
        // The same for a letter followed by its accent: two QChars, one character, kept together
        // as the sixtieth.
        QTest::newRow("combining mark at the cut is one") << Kind::Bug << QString(59, QLatin1Char('a')) + "e\u0301z"
                                                          << "Halvane Bug: " + QString(59, QLatin1Char('a')) + "e\u0301";
        QTest::newRow("an idea") << Kind::Idea << "Dark mode"
                                 << "Halvane Idea: Dark mode";
    }

    void subjects()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, message);
        QFETCH(QString, subject);
        QCOMPARE(Feedback::subject(kind, message), subject);
    }

    void bodies_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("body");
        // The message is trimmed at both ends, and an empty address adds no reply line.
        QTest::newRow("trimmed, no address") << "\n  It broke.  \n\n"
                                             << ""
                                             << "It broke.";
        // Unlike the message, the address is not trimmed, hence two spaces after the colon.
        QTest::newRow("address as typed") << "Hi"
                                          << " me@x.org "
                                          << "Hi\n\nReply to:  me@x.org ";
        // Only emptiness is tested, so an address of two spaces still gets its reply line.
        QTest::newRow("an address of spaces") << "Hi"
                                              << "  "
                                              << "Hi\n\nReply to:   ";
    }

    void bodies()
    {
        QFETCH(QString, message);
        QFETCH(QString, email);
        QFETCH(QString, body);
        QCOMPARE(Feedback::body(message, email), body);
    }

    void kindsReadBackFromTheirWordsOnly()
    {
        for (Kind kind : {Kind::Bug, Kind::Feedback, Kind::Idea})
            QCOMPARE(FeedbackState::fromRaw(FeedbackState::raw(kind)), std::optional(kind));
        // The match is exact: lower-case "bug" names no kind and gives nullopt, not a default
        // kind.
        QCOMPARE(FeedbackState::fromRaw("bug"), std::nullopt);
        QCOMPARE(FeedbackState::title(Kind::Idea), QStringLiteral("Send feedback"));
        QCOMPARE(FeedbackState::sendTitle(Kind::Bug), QStringLiteral("Send Report"));
    }

    void sendNeedsMoreThanWhiteSpace()
    {
        FakeHandOff handOff;
        // The order of declaration matters: locals are destroyed in reverse, so the form goes
        // before the state it points to, and the state before its hand-off.
        FeedbackState state(handOff, *m_defaults);
        FeedbackForm form(*m_defaults);
        form.setState(&state);
        QVERIFY(!form.canSend());
        form.setMessage(QStringLiteral(" \n\t\r\n "));
        QVERIFY(!form.canSend());
        // send() checks for itself and does not rely on a disabled button, so a direct call with
        // only white space reaches no hand-off.
        form.send();
        QCOMPARE(handOff.sends, 0);
        form.setMessage(QStringLiteral(" x "));
        QVERIFY(form.canSend());
    }

    void aKindChangeClearsOnlyTheResultLine()
    {
        FakeHandOff handOff;
        FeedbackState state(handOff, *m_defaults);
        FeedbackForm form(*m_defaults);
        form.setState(&state);
        form.setMessage(QStringLiteral("It froze"));
        form.send();
        QCOMPARE(form.sent(), QStringLiteral("Report copied. Paste it into the email that just opened."));
        // Created after the send, so it counts only the kind change that follows.
        QSignalSpy kindChanged(&form, &FeedbackForm::kindChanged);
        state.setKind(Kind::Bug); // as the tray's entry does with the window open
        QCOMPARE(form.sent(), QString());
        QCOMPARE(form.message(), QStringLiteral("It froze"));
        QCOMPARE(form.title(), QStringLiteral("Report a bug"));
        QCOMPARE(kindChanged.size(), 1);
        // The kind is held by the state: a change made there shows in the form, as above, and one
        // made in the form reaches the state.
        form.setKind(Kind::Idea); // the switcher
        QCOMPARE(state.kind(), Kind::Idea);
    }

    void sendStoresTheAddressAsTypedAndCancelDoesNot()
    {
        FakeHandOff handOff;
        FeedbackState state(handOff, *m_defaults);
        {
            // The form is gone before the check below, so this covers its destruction as well as
            // cancel().
            FeedbackForm form(*m_defaults);
            form.setState(&state);
            form.setMessage(QStringLiteral("x"));
            form.setEmail(QStringLiteral(" a@b.c "));
            form.cancel();
        }
        // isSet and not get, since an empty stored address would read the same as one that was not
        // stored.
        QVERIFY(!m_defaults->isSet(Settings::feedbackEmail));
        {
            FeedbackForm form(*m_defaults);
            form.setState(&state);
            form.setMessage(QStringLiteral("x"));
            form.setEmail(QStringLiteral(" a@b.c "));
            form.send();
            QCOMPARE(handOff.body, QStringLiteral("x\n\nReply to:  a@b.c "));
        }
        QCOMPARE(m_defaults->get(Settings::feedbackEmail), QStringLiteral(" a@b.c "));
        // The remembered address is read on construction, before the form has a state.
        FeedbackForm next(*m_defaults);
        QCOMPARE(next.email(), QStringLiteral(" a@b.c "));
        next.setState(&state);
        next.setMessage(QStringLiteral("y"));
        // Clearing the address and sending stores the empty string over the old one. The key stays
        // set, and the old address does not come back.
        next.setEmail(QString());
        next.send();
        QVERIFY(m_defaults->isSet(Settings::feedbackEmail));
        QCOMPARE(m_defaults->get(Settings::feedbackEmail), QString());
    }

    void detailsGoAlongOnlyWhenIncluded()
    {
        FakeHandOff handOff;
        FeedbackState state(handOff, *m_defaults);
        FeedbackForm form(*m_defaults);
        form.setState(&state);
        form.setMessage(QStringLiteral("x"));
        // Sent without touching the options: the details are included by default.
        form.send();
        QCOMPARE(handOff.details, std::optional<QString>(QStringLiteral("Halvane dev (0)")));
        // Showing the details and including them are separate choices. Here they are shown but
        // left out: the hand-off gets nullopt while the form still offers the report to read.
        form.setShowDetails(true);
        form.setIncludeDetails(false);
        form.send();
        QCOMPARE(handOff.details, std::nullopt);
        QCOMPARE(form.report(), QStringLiteral("Halvane dev (0)"));
    }

    void composedMessageClosesItsOwnWindowOnly()
    {
        FakeHandOff handOff;
        handOff.answer = true;
        FeedbackState state(handOff, *m_defaults);
        auto first = std::make_unique<FeedbackForm>(*m_defaults);
        first->setState(&state);
        first->setMessage(QStringLiteral("x"));
        QSignalSpy firstClosed(first.get(), &FeedbackForm::closeRequested);
        first->send();
        QCOMPARE(first->sent(), QStringLiteral("Opened in your mail app. Press Send there."));
        // The close comes from a timer after send() has returned, which leaves the user time to
        // read the result line.
        QVERIFY(firstClosed.isEmpty());
        // Runs the event loop until the signal arrives, for 3 s at most, so closeDelayMs has to
        // stay below that.
        QVERIFY(firstClosed.wait(3000));

        // Sent, closed by the user at once, and opened again with new text before the delay ran out.
        auto second = std::make_unique<FeedbackForm>(*m_defaults);
        second->setState(&state);
        second->setMessage(QStringLiteral("y"));
        second->send();
        // Destroys the form while its close is still pending. The state lives on and is shared
        // with the next form, so a close passed on through the state would hit the wrong window
        // and take the new text with it.
        second.reset();
        FeedbackForm reopened(*m_defaults);
        reopened.setState(&state);
        reopened.setMessage(QStringLiteral("new text"));
        // wait() returns false when it times out, so the test passes only if no close arrives
        // within the delay and 300 ms beyond it.
        QSignalSpy reopenedClosed(&reopened, &FeedbackForm::closeRequested);
        // Watched past the delay the sent form closes after: the reopened one stays.
        QVERIFY(!reopenedClosed.wait(FeedbackForm::closeDelayMs + 300));
    }

private:
    OwnDefaults m_defaults;
};

HALVANE_TEST_MAIN(TestFeedbackForm)
#include "tst_feedbackform.moc"
