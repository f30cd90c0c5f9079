/*
 * Drives NotchInput with synthetic keys, window events and scroll events, and checks what happens
 * to the command bar, the selected tab and the open state of the notch. Rig wires a real model and
 * controller to a fake bar and starts with the Clipboard tab expanded. Most tests call handleKey()
 * or handleScroll() directly and then read the results from the model and the bar.
 * escapeInTheAppsWindows() instead installs the input object as an application event filter and
 * sends keys to a window. A new Rig is built for every test or table row, so nothing carries over
 * between them.
 */
#include "Notch/CommandBar.h"
#include "Notch/NotchInput.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "NotchFakes.h"
#include "TestHome.h"

#include <QKeyEvent>
#include <QWindow>

namespace {

using Kind = NotchTab::Kind;

// Stands in for the real command bar and keeps nothing but an open flag and a text. Both are
// public so that a test can set a starting state without going through open() or close().
class FakeBar final : public CommandBar {
public:
    bool isOpen() const override { return openFlag; }
    QString query() const override { return text; }
    void setQuery(const QString& q) override { text = q; }
    // Replaces the text instead of appending to it. Opening with "a" must therefore leave exactly
    // "a", which the "letter opens the bar" row checks.
    void open(const QString& q) override
    {
        text = q;
        openFlag = true;
    }
    void close() override
    {
        // Closing also clears the text, which is why rows that close a bar holding "ab" or "abc"
        // expect an empty query afterwards.
        openFlag = false;
        text.clear();
    }
    bool openFlag = false;
    QString text;
};

// Adds the input object and the fake bar to the shared controller fixture. The base class is
// constructed first, so its model and controller exist by the time the constructor body uses them.
struct Rig : ControllerRig {
    FakeBar bar;
    bool withBar = true;
    // Declared last and so destroyed first, while the bar, the model and the controller it works
    // with are still alive.
    std::unique_ptr<NotchInput> input;

    Rig()
    {
        // The lambda reads withBar when it is called, so a test can take the bar away after
        // construction. It captures this, so a Rig must stay where it was built and not be copied
        // or moved.
        input = std::make_unique<NotchInput>(model, *controller,
                                             [this]() -> CommandBar* { return withBar ? &bar : nullptr; });
        // Clipboard sits in the middle of five tabs, leaving room to step both ways. Ctrl+5
        // reaches the last tab and Ctrl+7 points past the end of the list.
        model.setVisibleTabs({Kind::Agents, Kind::Usage, Kind::Clipboard, Kind::Later, Kind::Reminders});
        controller->expand(NotchTab(Kind::Clipboard), true);
    }
};

// A window of the app that counts the key presses it receives.
class KeyCountingWindow final : public QWindow {
public:
    // Counts every key press the window receives, Escape included, so the total is at least the
    // number of escapes.
    int keys = 0;
    int escapes = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        ++keys;
        // The comparison adds 1 for Escape and 0 for another key.
        escapes += e->key() == Qt::Key_Escape;
    }
};

// Builds one scroll event with the given movement, time and height. Fields such as precise,
// momentum, inverted and phase keep their defaults, and tests that need other values set them on
// the result.
NotchInput::Scroll swipe(double dx, double dy, qint64 ms, double y = 300)
{
    NotchInput::Scroll s;
    s.delta = {dx, dy};
    s.global = {960, y};
    s.ms = ms;
    return s;
}

} // namespace

// Lets Qt's meta-type system hold this type in a test table column and hand it back through
// QFETCH. It has to stand at global scope, ahead of its first use as a column type.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestNotchInput : public QObject {
    Q_OBJECT

private slots:
    // The first eight columns describe the starting state and the key; the last five give the
    // expected outcome. A row that expects handled to be false should also expect the bar, the tab
    // and the notch to be unchanged.
    void keys_data()
    {
        QTest::addColumn<bool>("barOpen");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("inPanel");
        QTest::addColumn<bool>("cycling");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("barAfter");
        QTest::addColumn<QString>("queryAfter");
        QTest::addColumn<QString>("tabAfter");
        QTest::addColumn<bool>("expandedAfter");

        // Typed constants are needed because Qt Test compares the type of each value with that of
        // its column. A bare Qt::NoModifier is an enum value, not Qt::KeyboardModifiers; the int()
        // casts around the keys serve the same purpose.
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        // Tab starts as Clipboard, third of five visible tabs.
        QTest::newRow("escape closes the bar first")
            << true << "ab" << false << true << false << int(Qt::Key_Escape) << none << "\x1b"
            << true << false << ""
            << "clipboard" << true;
        // Together with the row above this makes Escape a two-step exit: the first press closes
        // the bar and keeps the notch, the second collapses the notch.
        QTest::newRow("escape then closes the notch")
            << false << "" << false << true << false << int(Qt::Key_Escape) << none << "\x1b"
            << true << false << ""
            << "clipboard" << false;
        QTest::newRow("escape in another window collapses")
            << false << "" << false << false << false << int(Qt::Key_Escape) << none << "\x1b"
            << true << false << ""
            << "clipboard" << false;
        // The bar closes and the notch stays open even while a clip cycle is running, although
        // letters and arrows are passed on in that state.
        QTest::newRow("escape during a clip cycle")
            << true << "x" << false << true << true << int(Qt::Key_Escape) << none << "\x1b"
            << true << false << ""
            << "clipboard" << true;
        QTest::newRow("letter opens the bar") << false << "" << false << true << false << int(Qt::Key_A) << none
                                              << "a" << true << true << "a"
                                              << "clipboard" << true;
        QTest::newRow("letter appends") << true << "a" << false << true << false << int(Qt::Key_B) << none << "b"
                                        << true << true << "ab"
                                        << "clipboard" << true;
        QTest::newRow("shifted letter opens") << false << "" << false << true << false << int(Qt::Key_A) << shift
                                              << "A" << true << true << "A"
                                              << "clipboard" << true;
        QTest::newRow("digit opens") << false << "" << false << true << false << int(Qt::Key_7) << none << "7"
                                     << true << true << "7"
                                     << "clipboard" << true;
        // A space counts as text once the bar is open, turning "ab" into "ab ". The next row shows
        // that it cannot open the bar by itself.
        QTest::newRow("space appends while open") << true << "ab" << false << true << false << int(Qt::Key_Space)
                                                  << none << " " << true << true << "ab "
                                                  << "clipboard" << true;
        QTest::newRow("space never opens") << false << "" << false << true << false << int(Qt::Key_Space) << none
                                           << " " << false << false << ""
                                           << "clipboard" << true;
        QTest::newRow("punctuation never opens") << false << "" << false << true << false << int(Qt::Key_Period)
                                                 << none << "." << false << false << ""
                                                 << "clipboard" << true;
        // Return carries the text "\r", so a check for non-empty text would not be enough to keep
        // it out of the query. It is reported as unhandled and "ab" stays as it was.
        QTest::newRow("return isn't typed") << true << "ab" << false << true << false << int(Qt::Key_Return)
                                            << none << "\r" << false << true << "ab"
                                            << "clipboard" << true;
        QTest::newRow("backspace isn't typed") << true << "ab" << false << true << false
                                               << int(Qt::Key_Backspace) << none << "\b" << false << true << "ab"
                                               << "clipboard" << true;
        QTest::newRow("letters go to a focused field") << false << "" << true << true << false << int(Qt::Key_A)
                                                       << none << "a" << false << false << ""
                                                       << "clipboard" << true;
        QTest::newRow("letters in another window") << false << "" << false << false << false << int(Qt::Key_A)
                                                   << none << "a" << false << false << ""
                                                   << "clipboard" << true;
        QTest::newRow("letters pass during a clip cycle") << false << "" << false << true << true << int(Qt::Key_A)
                                                          << none << "a" << false << false << ""
                                                          << "clipboard"
                                                          << true;
        // Ctrl+K arrives with the control character "\x0b" as its text. The shortcut has to be
        // recognised before typing is considered, or that character could end up in the query.
        QTest::newRow("ctrl+k opens") << false << "" << false << true << false << int(Qt::Key_K) << ctrl << "\x0b"
                                      << true << true << ""
                                      << "clipboard" << true;
        QTest::newRow("ctrl+k closes") << true << "abc" << false << true << false << int(Qt::Key_K) << ctrl
                                       << "\x0b" << true << false << ""
                                       << "clipboard" << true;
        // Unlike plain letters, the shortcut works while a text field has focus. Ctrl with a digit
        // does too, as the next row shows.
        QTest::newRow("ctrl+k while editing") << false << "" << true << true << false << int(Qt::Key_K) << ctrl
                                              << "\x0b" << true << true << ""
                                              << "clipboard" << true;
        QTest::newRow("ctrl+1 selects the first") << false << "" << true << true << false << int(Qt::Key_1) << ctrl
                                                  << "1" << true << false << ""
                                                  << "agents" << true;
        QTest::newRow("ctrl+5 selects the fifth") << false << "" << false << true << false << int(Qt::Key_5)
                                                  << ctrl << "5" << true << false << ""
                                                  << "reminders" << true;
        // The key is consumed although there is no seventh tab, so it is not passed on, and the
        // selection does not change.
        QTest::newRow("ctrl+7 with five tabs is swallowed") << false << "" << false << true << false
                                                            << int(Qt::Key_7) << ctrl << "7" << true << false << ""
                                                            << "clipboard" << true;
        QTest::newRow("ctrl+tab steps right") << false << "" << false << true << false << int(Qt::Key_Tab) << ctrl
                                              << "\t" << true << false << ""
                                              << "later" << true;
        // Qt reports Tab with Shift held as Key_Backtab, so stepping left has to accept that key
        // as well as the modifiers.
        QTest::newRow("ctrl+shift+tab steps left") << false << "" << false << true << false
                                                   << int(Qt::Key_Backtab) << ctrlShift << "" << true << false << ""
                                                   << "usage" << true;
        QTest::newRow("ctrl+shift+] steps right") << false << "" << false << true << false
                                                  << int(Qt::Key_BracketRight) << ctrlShift << "" << true << false
                                                  << ""
                                                  << "later" << true;
        // With Shift held, the same physical key may be reported as a bracket or as a brace,
        // depending on platform and layout. Both forms must step the same way.
        QTest::newRow("ctrl+shift+} steps right") << false << "" << false << true << false
                                                  << int(Qt::Key_BraceRight) << ctrlShift << "" << true << false
                                                  << ""
                                                  << "later" << true;
        QTest::newRow("ctrl+shift+{ steps left") << false << "" << false << true << false
                                                 << int(Qt::Key_BraceLeft) << ctrlShift << "" << true << false << ""
                                                 << "usage" << true;
        QTest::newRow("left arrow") << false << "" << false << true << false << int(Qt::Key_Left) << none << ""
                                    << true << false << ""
                                    << "usage" << true;
        QTest::newRow("right arrow") << false << "" << false << true << false << int(Qt::Key_Right) << none << ""
                                     << true << false << ""
                                     << "later" << true;
        QTest::newRow("shift+arrow passes") << false << "" << false << true << false << int(Qt::Key_Right) << shift
                                            << "" << false << false << ""
                                            << "clipboard" << true;
        // While a field is being edited the arrows are left to it for moving the cursor, so the
        // tab stays put.
        QTest::newRow("arrow while editing passes") << false << "" << true << true << false << int(Qt::Key_Right)
                                                    << none << "" << false << false << ""
                                                    << "clipboard" << true;
        QTest::newRow("arrows pass during a clip cycle") << false << "" << false << true << true
                                                         << int(Qt::Key_Left) << none << "" << false << false << ""
                                                         << "clipboard" << true;
    }

    void keys()
    {
        QFETCH(bool, barOpen);
        QFETCH(QString, query);
        QFETCH(bool, editing);
        QFETCH(bool, inPanel);
        QFETCH(bool, cycling);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(QString, text);

        Rig rig;
        // Sets the starting state through the fields, since open() would also force the flag to
        // true and close() would wipe the text.
        rig.bar.openFlag = barOpen;
        rig.bar.text = query;
        // Index 0 already means that a cycle is running. Treating it as "no cycle" would make the
        // cycling rows behave like ordinary typing.
        if (cycling)
            rig.model.setClipCycle(0);
        // The order is key, modifiers, text, inside the panel, editing. The last two are both
        // bool, so swapping them would compile and test the wrong case.
        const bool handled = rig.input->handleKey({key, mods, text, inPanel, editing});
        QTEST(handled, "handled");
        QTEST(rig.bar.openFlag, "barAfter");
        QTEST(rig.bar.text, "queryAfter");
        QTEST(rig.model.tab().key(), "tabAfter");
        QTEST(rig.model.expanded(), "expandedAfter");
    }

    void edgesOfTheTabList()
    {
        Rig rig;
        rig.model.select(Kind::Reminders);
        // The shorter form leaves the panel and editing flags at their defaults. The key counts as
        // handled at either end of the list even though the selection cannot move further.
        QVERIFY(rig.input->handleKey({Qt::Key_Tab, Qt::ControlModifier, "\t"}));
        QCOMPARE(rig.model.tab(), NotchTab(Kind::Reminders)); // no wrap
        rig.model.select(Kind::Agents);
        QVERIFY(rig.input->handleKey({Qt::Key_Left, Qt::NoModifier, ""}));
        QCOMPARE(rig.model.tab(), NotchTab(Kind::Agents));
    }

    void keysOfAClosedNotch()
    {
        Rig rig;
        // With the notch closed, a letter must not open the bar and Ctrl+1 must not select a tab;
        // both are reported as unhandled so that others can use them.
        rig.controller->collapse();
        QVERIFY(!rig.input->handleKey({Qt::Key_A, Qt::NoModifier, "a"}));
        QVERIFY(!rig.input->handleKey({Qt::Key_1, Qt::ControlModifier, "1"}));
        // Escape with the notch closed (as in the settings window) is swallowed, nothing else.
        QVERIFY(rig.input->handleKey({Qt::Key_Escape, Qt::NoModifier, "\x1b", false}));
        QVERIFY(!rig.model.expanded());
    }

    // Escape from any window of the app closes the notch; the feedback form also gets it to cancel,
    // every other window (settings) never sees it.
    void escapeInTheAppsWindows_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("windowSees");
        QTest::newRow("feedback") << "feedback" << 1;
        QTest::newRow("settings") << "settings" << 0;
    }

    void escapeInTheAppsWindows()
    {
        QFETCH(QString, name);
        Rig rig;
        // Installed on the application, the filter sees each key before the target window does and
        // can decide whether the window gets it at all.
        qApp->installEventFilter(rig.input.get());
        KeyCountingWindow window;
        // The object name is the one thing that differs between the two rows, so it decides
        // whether Escape is passed on to the window.
        window.setObjectName(name);
        QTest::keyClick(&window, Qt::Key_Escape);
        QFETCH(int, windowSees);
        QCOMPARE(window.escapes, windowSees);
        QVERIFY(!rig.model.expanded());
        // A key other than Escape in such a window is none of the notch's business.
        rig.controller->expand(NotchTab(Kind::Clipboard), true);
        QTest::keyClick(&window, Qt::Key_A);
        // The letter arrives in both windows. Feedback then has two presses, Escape and A, while
        // settings has one because its Escape was swallowed.
        QCOMPARE(window.keys, windowSees + 1);
        QVERIFY(rig.model.expanded());
        // Takes the filter off while the window and the rig still exist, so it does not see events
        // from their destruction or from the next row.
        qApp->removeEventFilter(rig.input.get());
    }

    void withoutACommandBar()
    {
        Rig rig;
        rig.withBar = false;
        QVERIFY(rig.input->handleKey({Qt::Key_A, Qt::NoModifier, "a"})); // swallowed without effect
        // With no bar that could be closed first, a single Escape collapses the notch.
        QVERIFY(rig.input->handleKey({Qt::Key_Escape, Qt::NoModifier, "\x1b"}));
        QVERIFY(!rig.model.expanded());
    }

    void swipes()
    {
        Rig rig;
        // A long sideways swipe switches exactly one tab; scrolling towards the left (positive
        // deltas) moves to the next tab.
        for (int i = 0; i < 10; ++i)
            rig.input->handleScroll(swipe(15, 1, 1000 + i * 16));
        // Ten events of 15 add up to 150, spread over 1000 to 1144 ms. One step leads from
        // Clipboard to Later; a second step within the same gesture would have reached Reminders.
        QCOMPARE(rig.model.tab(), NotchTab(Kind::Later));
        // After a pause the next gesture starts afresh.
        for (int i = 0; i < 5; ++i)
            rig.input->handleScroll(swipe(-15, 0, 2000 + i * 16));
        // The second gesture starts at 2000 ms, 856 ms after the last event of the first one. Its
        // negative deltas step back by one tab, from Later to Clipboard.
        QCOMPARE(rig.model.tab(), NotchTab(Kind::Clipboard));
    }

    void swipesThatSwitchNothing_data()
    {
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("precise");
        QTest::addColumn<bool>("momentum");
        QTest::newRow("diagonal") << 12.0 << 10.0 << 300.0 << true << false;
        // The sideways part has to be more than 1.5 times the vertical part. 15 against 10 is
        // exactly 1.5 and does not count; the row above is at 1.2.
        QTest::newRow("exactly 1.5 times") << 15.0 << 10.0 << 300.0 << true << false;
        // The height matters as well: 15 sideways at y 300 switches tabs in swipes(), but at y 60
        // the pointer is over the tab bar and the event is left alone.
        QTest::newRow("over the tab bar") << 15.0 << 0.0 << 60.0 << true << false;
        QTest::newRow("wheel notches") << 15.0 << 0.0 << 300.0 << false << false;
        QTest::newRow("momentum") << 15.0 << 0.0 << 300.0 << true << true;
    }

    void swipesThatSwitchNothing()
    {
        QFETCH(double, dx);
        QFETCH(double, dy);
        QFETCH(double, y);
        QFETCH(bool, precise);
        QFETCH(bool, momentum);
        Rig rig;
        // Sends as many events as the long swipe in swipes(), so a row cannot pass merely because
        // the movement was too short.
        for (int i = 0; i < 10; ++i) {
            NotchInput::Scroll s = swipe(dx, dy, 1000 + i * 16, y);
            s.precise = precise;
            s.momentum = momentum;
            rig.input->handleScroll(s);
        }
        QCOMPARE(rig.model.tab(), NotchTab(Kind::Clipboard));
        // The unchanged tab alone would not show that the events were ignored. A sum of zero
        // proves that nothing was collected that a later event could push over the threshold.
        QCOMPARE(rig.input->swipeX(), 0.0);
    }

    void naturalScrolling()
    {
        Rig rig;
        for (int i = 0; i < 5; ++i) {
            NotchInput::Scroll s = swipe(-15, 0, 1000 + i * 16);
            // Inverted events have their sign flipped, so five events of -15 act like +15 and move
            // on to Later. Without the flag the same deltas step back, as swipes() shows.
            s.inverted = true;
            rig.input->handleScroll(s);
        }
        QCOMPARE(rig.model.tab(), NotchTab(Kind::Later));
        QVERIFY(rig.input->swipeFired());
        NotchInput::Scroll end = swipe(0, 0, 1100);
        // The end event comes at 1100 ms, 36 ms after the last movement at 1064. The reset is thus
        // tied to the end phase and not to a long pause such as the one in swipes().
        end.phase = Qt::ScrollEnd;
        rig.input->handleScroll(end);
        QVERIFY(!rig.input->swipeFired());
    }
};

HALVANE_TEST_GUI_MAIN(TestNotchInput)
#include "tst_notchinput.moc"
