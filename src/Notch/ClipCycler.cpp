#include "Notch/ClipCycler.h"

#include "Notch/HotKey.h"
#include "Notch/NotchModel.h"
#include "Platform/GlobalKeys.h"
#include "Platform/PasteKeyboard.h"
#include "Support/Log.h"

#include <QPointer>

#include <X11/keysym.h>

namespace {

const Qt::KeyboardModifiers kSuperShift = Qt::MetaModifier | Qt::ShiftModifier;

} // namespace

ClipCycler::ClipCycler(History& history, NotchModel& model, Notch& notch, PasteKeyboard& keyboard, GlobalKeys& keys,
                       QObject* parent)
    : QObject(parent)
    , m_history(history)
    , m_model(model)
    , m_notch(notch)
    , m_keyboard(keyboard)
    , m_keys(keys)
{
    m_poll.setInterval(pollMs);
    connect(&m_poll, &QTimer::timeout, this, &ClipCycler::checkModifiers);
}

ClipCycler::~ClipCycler()
{
    m_poll.stop();
    m_sessionKeys.clear();
}

QString ClipCycler::triggerText() { return QStringLiteral("Super+Shift+V"); }

bool ClipCycler::triggerTaken() const { return !m_trigger || !m_trigger->registered(); }

void ClipCycler::setEnabled(bool on)
{
    if (!on) {
        m_trigger.reset();
        end();
        return;
    }
    if (m_trigger)
        return;
    QPointer<ClipCycler> self(this);
    m_trigger = std::make_unique<HotKey>(
        XK_v, kSuperShift, [self] {
            if (self)
                self->advance();
        },
        m_keys, QStringLiteral("Paste from the clipboard history"));
    // Where the session has no global keys at all, the hot key's own line said so.
    if (!m_trigger->registered() && m_keys.available())
        Log::line(QStringLiteral("%1 is taken by another app").arg(triggerText()));
}

void ClipCycler::advance()
{
    if (!enabled())
        return;
    if (m_model.clipCycle())
        step(1);
    else
        begin();
}

void ClipCycler::begin()
{
    if (m_history.count() == 0) {
        m_keyboard.bell();
        return;
    }
    m_keyboard.prepare();
    m_model.setClipCycle(0);
    m_lastStep.start();
    m_notch.openClipboard();
    QPointer<ClipCycler> self(this);
    auto key = [&](quint32 keysym, std::function<void()> action) {
        m_sessionKeys.push_back(std::make_unique<HotKey>(
            keysym, kSuperShift, [self, action] {
                if (self)
                    action();
            },
            m_keys));
    };
    m_sessionKeys.clear();
    // Without global keys (a Wayland desktop binds them) there are none to take, and no line to
    // log for each at every cycle; where keys are bound once at start (the desktop's shortcuts
    // portal), the trigger alone steps through the history.
    if (!m_keys.available() || !m_keys.grabsAnyTime()) {
        m_poll.start();
        return;
    }
    key(XK_Right, [this] { step(1); });
    key(XK_Down, [this] { step(1); });
    key(XK_Left, [this] { step(-1); });
    key(XK_Up, [this] { step(-1); });
    // Ending drops the session keys, Escape's own among them: it ends once its action is over.
    key(XK_Escape, [this] { QMetaObject::invokeMethod(this, &ClipCycler::end, Qt::QueuedConnection); });
    m_poll.start();
}

void ClipCycler::step(int delta)
{
    const std::optional<int> current = m_model.clipCycle();
    const int n = m_history.count();
    if (!current || n == 0)
        return;
    m_model.setClipCycle(((*current + delta) % n + n) % n);
    m_lastStep.start();
}

void ClipCycler::checkModifiers()
{
    const std::optional<int> current = m_model.clipCycle();
    if (!current || !m_model.expanded()) {
        end();
        return;
    }
    // The entry shown is the entry pasted: a history that shrank moves the selection onto its
    // last entry, and one that emptied ends the cycle.
    const int n = m_history.count();
    if (n == 0) {
        end();
        return;
    }
    if (*current >= n)
        m_model.setClipCycle(n - 1);
    const bool held = m_keyboard.tellsHeldKeys() ? m_keyboard.superAndShiftHeld() : !m_lastStep.hasExpired(settleMs);
    if (held)
        return;
    commit();
}

void ClipCycler::commit()
{
    const std::optional<int> index = m_model.clipCycle();
    if (!index || *index < 0 || *index >= m_history.count()) {
        end();
        return;
    }
    end();
    // The paste goes to the window that has the keyboard now that the notch is closed, with the
    // keys its program takes: the one the desktop tells once the keyboard has settled, not the
    // one that had it while the notch was open.
    QPointer<ClipCycler> self(this);
    m_keyboard.whenFocusSettles(this, [self, chosen = *index] {
        if (!self || chosen >= self->m_history.count())
            return;
        const auto [instance, windowClass] = self->m_keyboard.focusedWindowClass();
        const PasteKeys::Stroke stroke = PasteKeys::forWindowClass(instance, windowClass);
        self->m_history.copyBack(chosen, PasteKeys::readsPrimary(stroke));
        self->paste(stroke);
    });
}

void ClipCycler::paste(PasteKeys::Stroke stroke)
{
    if (!m_keyboard.canType()) {
        tellToPaste();
        return;
    }
    QPointer<ClipCycler> self(this);
    QTimer::singleShot(pasteDelayMs, this, [self, stroke] {
        if (!self)
            return;
        // A keyboard the user has to allow first answers later; one refused leaves the paste to them.
        self->m_keyboard.typePaste(stroke, [self](bool typed) {
            if (self && !typed)
                self->tellToPaste();
        });
    });
}

void ClipCycler::tellToPaste()
{
    m_model.flash(QStringLiteral("doc.on.clipboard"), QStringLiteral("Copied"), QStringLiteral("Press Ctrl+V"), 2.5);
}

void ClipCycler::end()
{
    m_poll.stop();
    m_sessionKeys.clear(); // each key gives its grab back as it goes
    if (m_model.clipCycle()) {
        m_model.setClipCycle(std::nullopt);
        m_notch.close();
    }
}
