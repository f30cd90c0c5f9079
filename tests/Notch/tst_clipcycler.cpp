// The clip cycler against fakes of the keyboard, the global keys, the history and the notch.

#include "Notch/ClipCycler.h"
#include "Notch/NotchModel.h"
#include "Platform/GlobalKeys.h"
#include "Platform/PasteKeyboard.h"
#include "Support/Defaults.h"
#include "TestHome.h"

#include <QTemporaryFile>

#include <X11/keysym.h>

#include <cstdio>
#include <unistd.h>

namespace {

const Qt::KeyboardModifiers kSuperShift = Qt::MetaModifier | Qt::ShiftModifier;

class FakeKeys final : public GlobalKeys {
public:
    bool grab(quint32 keysym, Qt::KeyboardModifiers mods) override
    {
        if (refused.contains(keysym))
            return false;
        held.append(keysym);
        ++grabs[keysym];
        return mods == kSuperShift;
    }
    void ungrab(quint32 keysym, Qt::KeyboardModifiers) override { held.removeAll(keysym); }
    bool grabsAnyTime() const override { return anyTime; }
    // A press as the desktop delivers it, its action run as the event loop turns.
    void press(quint32 keysym)
    {
        emit pressed(keysym, kSuperShift);
        QCoreApplication::processEvents();
    }

    QList<quint32> refused;
    QList<quint32> held;
    QHash<quint32, int> grabs;
    bool anyTime = true;
};

// What the process writes to standard error while it lives: the log's lines.
class StderrCapture {
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

class FakeKeyboard final : public PasteKeyboard {
public:
    bool superAndShiftHeld() override { return holding; }
    bool tellsHeldKeys() override { return tells; }
    void prepare() override { ++prepared; }
    bool canType() override { return typing; }
    std::pair<QString, QString> focusedWindowClass() override { return focused; }
    void whenFocusSettles(QObject*, std::function<void()> then) override
    {
        if (settlesLater)
            settled = std::move(then);
        else
            then();
    }
    void typePaste(PasteKeys::Stroke stroke, Done done) override
    {
        pastes << PasteKeys::text(stroke);
        if (answers)
            finish(done, true);
        else
            answer = [done](bool typed) { finish(done, typed); };
    }
    void bell() override { ++bells; }

    bool holding = true;
    bool tells = true;
    bool typing = true;
    std::pair<QString, QString> focused{"gedit", "Gedit"};
    // On: the window that has the keyboard is known only once `settled` runs, as a compositor
    // tells it a moment after the notch let go.
    bool settlesLater = false;
    std::function<void()> settled;
    // Off: a paste waits for `answer`, as one waits for the user to allow the keyboard.
    bool answers = true;
    std::function<void(bool)> answer;
    QStringList pastes;
    int bells = 0;
    int prepared = 0;
};

class FakeHistory final : public ClipCycler::History {
public:
    int count() const override { return int(entries.size()); }
    void copyBack(int index, bool primaryToo) override
    {
        ++copies;
        const QString entry = entries.takeAt(index);
        entries.prepend(entry);
        clipboard = entry;
        primary = primaryToo ? entry : QString();
    }
    QStringList entries;
    QString clipboard;
    QString primary;
    int copies = 0; // entries put back, each of which is then pasted or left to the user
};

class FakeNotch final : public ClipCycler::Notch {
public:
    explicit FakeNotch(NotchModel& model)
        : m_model(model)
    {
    }
    void openClipboard() override
    {
        ++opened;
        m_model.setMode(NotchModel::Mode::Expanded);
    }
    void close() override
    {
        ++closed;
        m_model.setMode(NotchModel::Mode::Collapsed);
    }
    int opened = 0;
    int closed = 0;

private:
    NotchModel& m_model;
};

struct Rig {
    NotchModel model{Defaults::shared()};
    FakeKeys keys;
    FakeKeyboard keyboard;
    FakeHistory history;
    FakeNotch notch{model};
    ClipCycler cycler{history, model, notch, keyboard, keys};

    explicit Rig(QStringList entries = {"newest", "second", "third"})
    {
        history.entries = entries;
        history.clipboard = entries.value(0);
        cycler.setEnabled(true);
    }
    // Lets go of the modifiers and waits for the cycle to end and, where it put an entry back, for
    // its paste to be typed or left to the user. A busy machine may hold the timers up for long.
    void release()
    {
        keyboard.holding = false;
        QTRY_VERIFY_WITH_TIMEOUT(!model.clipCycle(), 30000);
        if (history.copies > 0)
            QTRY_VERIFY_WITH_TIMEOUT(!keyboard.pastes.isEmpty() || model.flashMessage(), 30000);
    }
};

} // namespace

class TestClipCycler : public QObject {
    Q_OBJECT

private slots:
    // Taps of V after the trigger, and the entry that ends up pasted and on top.
    void stepsThenPastesTheSelection_data()
    {
        QTest::addColumn<QList<quint32>>("taps");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("trigger alone") << QList<quint32>{} << "newest";
        QTest::newRow("V, V") << QList<quint32>{XK_v, XK_v} << "third";
        QTest::newRow("wraps past the oldest") << QList<quint32>{XK_v, XK_v, XK_v, XK_v} << "second";
        QTest::newRow("Left first: the oldest") << QList<quint32>{XK_Left} << "third";
        QTest::newRow("Down and Up") << QList<quint32>{XK_Down, XK_Right, XK_Up} << "second";
    }

    void stepsThenPastesTheSelection()
    {
        QFETCH(QList<quint32>, taps);
        QFETCH(QString, pasted);
        Rig rig;
        rig.keys.press(XK_v);
        QCOMPARE(rig.model.clipCycle(), std::optional<int>(0));
        QCOMPARE(rig.notch.opened, 1);
        for (quint32 key : taps)
            rig.keys.press(key);
        rig.release();
        QCOMPARE(rig.history.clipboard, pasted);
        QCOMPARE(rig.history.entries.first(), pasted);
        QCOMPARE(rig.keyboard.pastes, QStringList{"Ctrl+V"});
        QCOMPARE(rig.model.clipCycle(), std::nullopt);
        QCOMPARE(rig.notch.closed, 1);
        // The session keys are given back; the trigger stays.
        QCOMPARE(rig.keys.held, QList<quint32>{XK_v});
    }

    // Where the keys are bound once at start (the desktop's shortcuts portal), no session keys
    // are asked for mid-cycle: the trigger alone steps, and letting go pastes.
    void keysBoundAtStartStepWithTheTriggerAlone()
    {
        Rig rig;
        rig.keys.anyTime = false;
        rig.keys.press(XK_v);
        rig.keys.press(XK_v);
        QCOMPARE(rig.keys.held, QList<quint32>{XK_v});
        QCOMPARE(rig.model.clipCycle(), std::optional<int>(1));
        rig.release();
        QCOMPARE(rig.history.clipboard, QString("second"));
        QCOMPARE(rig.keyboard.pastes, QStringList{"Ctrl+V"});
    }

    void escapeCancelsWithoutPaste()
    {
        Rig rig;
        rig.keys.press(XK_v);
        rig.keys.press(XK_v);
        rig.keys.press(XK_Escape);
        QTRY_VERIFY(!rig.model.clipCycle());
        rig.release();
        QCOMPARE(rig.history.clipboard, QString("newest"));
        QVERIFY(rig.keyboard.pastes.isEmpty());
        QCOMPARE(rig.notch.closed, 1);
        QCOMPARE(rig.keys.held, QList<quint32>{XK_v});
    }

    // Each program gets the keystroke it pastes with, by its window's class: text fields and
    // editors (also those with a terminal inside) Ctrl+V, most terminals Ctrl+Shift+V, xterm and
    // rxvt Shift+Insert with the entry on PRIMARY as well.
    void pastesWithTheKeysOfTheProgram_data()
    {
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("primary");
        QTest::newRow("a text editor") << "gedit"
                                       << "Gedit"
                                       << "Ctrl+V" << false;
        QTest::newRow("no window") << ""
                                   << ""
                                   << "Ctrl+V" << false;
        QTest::newRow("VS Code") << "code"
                                 << "Code"
                                 << "Ctrl+V" << false;
        QTest::newRow("Zed") << "zed"
                             << "dev.zed.Zed"
                             << "Ctrl+V" << false;
        QTest::newRow("xterm") << "xterm"
                               << "XTerm"
                               << "Shift+Insert" << true;
        QTest::newRow("uxterm") << "uxterm"
                                << "UXTerm"
                                << "Shift+Insert" << true;
        QTest::newRow("urxvt") << "urxvt"
                               << "URxvt"
                               << "Shift+Insert" << true;
        QTest::newRow("GNOME Terminal") << "gnome-terminal-server"
                                        << "Gnome-terminal"
                                        << "Ctrl+Shift+V" << false;
        QTest::newRow("LXTerminal") << "lxterminal"
                                    << "Lxterminal"
                                    << "Ctrl+Shift+V" << false;
        QTest::newRow("Xfce Terminal") << "xfce4-terminal"
                                       << "Xfce4-terminal"
                                       << "Ctrl+Shift+V" << false;
        QTest::newRow("Konsole") << "konsole"
                                 << "konsole"
                                 << "Ctrl+Shift+V" << false;
        QTest::newRow("kitty") << "kitty"
                               << "kitty"
                               << "Ctrl+Shift+V" << false;
        QTest::newRow("Alacritty") << "Alacritty"
                                   << "Alacritty"
                                   << "Ctrl+Shift+V" << false;
        QTest::newRow("WezTerm") << "org.wezfurlong.wezterm"
                                 << "org.wezfurlong.wezterm"
                                 << "Ctrl+Shift+V" << false;
    }

    void pastesWithTheKeysOfTheProgram()
    {
        QFETCH(QString, instance);
        QFETCH(QString, className);
        QFETCH(QString, keys);
        QFETCH(bool, primary);
        Rig rig;
        rig.keyboard.focused = {instance, className};
        rig.keys.press(XK_v);
        rig.keys.press(XK_v);
        rig.release();
        QCOMPARE(rig.keyboard.pastes, QStringList{keys});
        QCOMPARE(rig.history.clipboard, QString("second"));
        QCOMPARE(rig.history.primary, primary ? QString("second") : QString());
    }

    // The window that had the keyboard while the notch was open isn't the one pasted into: the keys
    // are those of the program that has it once the notch closed and the desktop has said which.
    void pastesWithTheKeysOfTheWindowFocusedOnceTheNotchClosed()
    {
        Rig rig;
        rig.keyboard.settlesLater = true;
        rig.keyboard.focused = {};
        rig.keys.press(XK_v);
        rig.keys.press(XK_v);
        rig.release();
        QCOMPARE(rig.notch.closed, 1);
        QVERIFY(rig.keyboard.pastes.isEmpty());
        QVERIFY(rig.keyboard.settled);
        rig.keyboard.focused = {"foot", "foot"};
        rig.keyboard.settled();
        QTRY_COMPARE(rig.keyboard.pastes, QStringList{"Ctrl+Shift+V"});
        QCOMPARE(rig.history.clipboard, QString("second"));
    }

    // Without XTest the user is told to paste.
    void withoutTypingTheUserIsTold()
    {
        Rig noTyping;
        noTyping.keyboard.typing = false;
        noTyping.keys.press(XK_v);
        noTyping.release();
        QVERIFY(noTyping.keyboard.pastes.isEmpty());
        QCOMPARE(noTyping.history.clipboard, QString("newest"));
        QVERIFY(noTyping.model.flashMessage().has_value());
        QCOMPARE(noTyping.model.flashMessage()->detail, QString("Press Ctrl+V"));
    }

    // A keyboard the user has to allow (the desktop portal's) answers after the paste was handed
    // to it: allowed, the paste is typed and nothing is said; refused, the item stays on the
    // clipboard and the user is told to paste, and only then.
    void aKeyboardAnsweringLaterTellsOnlyARefusal_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::newRow("allowed") << true;
        QTest::newRow("refused") << false;
    }

    void aKeyboardAnsweringLaterTellsOnlyARefusal()
    {
        QFETCH(bool, allowed);
        Rig rig;
        rig.keyboard.answers = false;
        rig.keys.press(XK_v);
        rig.keys.press(XK_v);
        rig.release();
        QCOMPARE(rig.keyboard.pastes, QStringList{"Ctrl+V"});
        QCOMPARE(rig.history.clipboard, QString("second"));
        QVERIFY(!rig.model.flashMessage().has_value());
        QVERIFY(rig.keyboard.answer);
        rig.keyboard.answer(allowed);
        QCOMPARE(rig.model.flashMessage().has_value(), !allowed);
        if (!allowed)
            QCOMPARE(rig.model.flashMessage()->detail, QString("Press Ctrl+V"));
        QCOMPARE(rig.history.clipboard, QString("second"));
    }

    // Ways a cycle ends without a paste.
    void endsWithoutPaste()
    {
        Rig closedOutside;
        closedOutside.keys.press(XK_v);
        closedOutside.model.setMode(NotchModel::Mode::Collapsed); // a click outside
        QTRY_COMPARE_WITH_TIMEOUT(closedOutside.model.clipCycle(), std::nullopt, 30000);
        closedOutside.release();
        QVERIFY(closedOutside.keyboard.pastes.isEmpty());

        Rig disabled;
        disabled.keys.press(XK_v);
        disabled.cycler.setEnabled(false);
        QCOMPARE(disabled.model.clipCycle(), std::nullopt);
        QVERIFY(disabled.keys.held.isEmpty());
        disabled.release();
        QVERIFY(disabled.keyboard.pastes.isEmpty());

        Rig emptied;
        emptied.keys.press(XK_v);
        emptied.history.entries.clear();
        emptied.release();
        QVERIFY(emptied.keyboard.pastes.isEmpty());
        QCOMPARE(emptied.model.clipCycle(), std::nullopt);
    }

    // The selection past a shrunk history's end moves onto its last entry, which is what the
    // overlay shows, and that entry is pasted.
    void aShrinkingHistoryPastesWhatIsShown()
    {
        Rig rig;
        rig.keys.press(XK_v);
        rig.keys.press(XK_v);
        rig.keys.press(XK_v); // the third
        rig.history.entries.removeLast();
        QTRY_COMPARE_WITH_TIMEOUT(rig.model.clipCycle(), std::optional<int>(1), 30000);
        rig.release();
        QCOMPARE(rig.history.clipboard, QString("second"));
    }

    void anEmptyHistoryBeeps()
    {
        Rig rig(QStringList{});
        rig.keys.press(XK_v);
        QCOMPARE(rig.keyboard.bells, 1);
        QCOMPARE(rig.notch.opened, 0);
        QCOMPARE(rig.model.clipCycle(), std::nullopt);
        QCOMPARE(rig.keys.held, QList<quint32>{XK_v});
    }

    // A refused trigger is kept, reported as taken, and tried again only after off and on.
    void aRefusedTriggerIsRetriedOnlyAfterOffAndOn()
    {
        NotchModel model{Defaults::shared()};
        FakeKeys keys;
        keys.refused = {XK_v};
        FakeKeyboard keyboard;
        FakeHistory history;
        FakeNotch notch(model);
        ClipCycler cycler(history, model, notch, keyboard, keys);
        StderrCapture log;
        cycler.setEnabled(true);
        const QStringList lines = log.text().split(u'\n');
        QVERIFY2(lines.contains("Halvane: Super+Shift+V is taken by another app"), qPrintable(lines.join(u'|')));
        QVERIFY(cycler.triggerTaken());
        keys.refused.clear();
        cycler.setEnabled(true);
        QVERIFY(cycler.triggerTaken());
        cycler.setEnabled(false);
        QVERIFY(cycler.triggerTaken());
        cycler.setEnabled(true);
        QVERIFY(!cycler.triggerTaken());
    }

    // A session key another program holds is simply missing; the cycle still works.
    void aRefusedSessionKeyLeavesTheCycleWorking()
    {
        Rig rig;
        rig.keys.refused = {XK_Left};
        rig.keys.press(XK_v);
        rig.keys.press(XK_v);
        rig.release();
        QCOMPARE(rig.history.clipboard, QString("second"));
        QCOMPARE(rig.keys.held, QList<quint32>{XK_v});
    }

    // Where the desktop binds the key and runs the link, nothing tells when the user lets go: each
    // advance steps, and the cycle pastes once none came for a while. Off, the link does nothing.
    void advancesWithoutHeldKeysPasteOnceTheyRest()
    {
        Rig rig;
        rig.keyboard.tells = false;
        rig.keyboard.holding = false;
        rig.cycler.advance();
        // The keyboard gets ready while the cycle shows, not as the paste is typed.
        QCOMPARE(rig.keyboard.prepared, 1);
        QTest::qWait(ClipCycler::settleMs / 4);
        rig.cycler.advance();
        QElapsedTimer sinceLastStep;
        sinceLastStep.start();
        QCOMPARE(rig.model.clipCycle(), std::optional<int>(1));
        // The rest is counted from the last step: the paste comes no sooner than that after it,
        // however late a busy machine lets it come.
        QTRY_COMPARE_WITH_TIMEOUT(rig.keyboard.pastes, QStringList{"Ctrl+V"}, 30000);
        QVERIFY2(sinceLastStep.elapsed() >= ClipCycler::settleMs, qPrintable(QString::number(sinceLastStep.elapsed())));
        QCOMPARE(rig.history.clipboard, QString("second"));
        QCOMPARE(rig.notch.closed, 1);

        rig.cycler.setEnabled(false);
        rig.cycler.advance();
        QCOMPARE(rig.notch.opened, 1);
        QCOMPARE(rig.model.clipCycle(), std::nullopt);
    }
};

HALVANE_TEST_MAIN(TestClipCycler)
#include "tst_clipcycler.moc"
