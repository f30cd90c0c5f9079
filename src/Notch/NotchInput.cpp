/*
 * Turns key presses and touchpad scrolling into changes of the notch: closing it, opening or
 * feeding the command bar, stepping through tabs. eventFilter repacks Qt's events as Key and
 * Scroll values, which handleKey and handleScroll judge against the current state of the model and
 * the bar. The key rules run from top to bottom and the first that returns ends the matter, so
 * their order counts. A swipe builds up over several scroll events, and resetSwipe clears it
 * between gestures.
 */
#include "Notch/NotchInput.h"

#include "Notch/CommandBar.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchWindowController.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWheelEvent>

#include <cmath>

namespace {

// The keypad bit is part of the mask, so Ctrl with a keypad digit isn't Ctrl alone and selects no
// tab. Modifiers outside the mask are ignored.
constexpr Qt::KeyboardModifiers kCommandMods = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
    | Qt::MetaModifier | Qt::KeypadModifier;

// Inside the notch the command keys are Ctrl combinations.
bool ctrlOnly(Qt::KeyboardModifiers m) { return (m & kCommandMods) == Qt::ControlModifier; }
bool ctrlShiftOnly(Qt::KeyboardModifiers m)
{
    return (m & kCommandMods) == (Qt::ControlModifier | Qt::ShiftModifier);
}
bool typing(Qt::KeyboardModifiers m) { return !(m & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)); }
// Unlike the command mask this leaves the keypad bit out, so arrow keys that carry it still switch
// tabs.
bool arrowsOnly(Qt::KeyboardModifiers m)
{
    return !(m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool isLineBreakOrTab(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029 || c == 0x09;
}

// Keys that aren't characters: X11 gives Backspace, Delete and friends as control characters
// where other key sources give them private-use scalars from U+F700 up.
bool isKeyCharacter(char32_t c) { return c < 0x20 || c == 0x7F || c >= 0xF700; }

} // namespace

NotchInput::NotchInput(NotchModel& model, NotchWindowController& controller,
                       std::function<CommandBar*()> commandBar, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_controller(controller)
    , m_commandBar(std::move(commandBar))
{
}

bool NotchInput::handleKey(const Key& key)
{
    CommandBar* bar = m_commandBar ? m_commandBar() : nullptr;
    const Qt::KeyboardModifiers mods = key.modifiers;

    // Stands before the expanded and panel checks, so Escape works from any window of the app. One
    // press closes one thing: the open bar first, the notch on the next press.
    if (key.key == Qt::Key_Escape) {
        if (bar && bar->isOpen())
            bar->close();
        else
            m_controller.collapse();
        return !key.passesEscape;
    }
    if (!m_model.expanded() || !key.inPanel || m_model.clipCycle())
        return false;

    if (ctrlOnly(mods) && key.key == Qt::Key_K) {
        if (bar) {
            if (bar->isOpen())
                bar->close();
            else
                bar->open(QString());
        }
        return true;
    }

    const QList<uint> scalars = key.text.toUcs4();
    // Shift may be held, as it makes capitals. Counting UCS-4 scalars rather than UTF-16 units
    // lets a character outside the basic plane count as one.
    if (!key.editing && typing(mods) && scalars.size() == 1 && !isKeyCharacter(scalars.first())) {
        const char32_t c = scalars.first();
        if (QChar::isLetterOrNumber(c)) {
            if (bar) {
                if (bar->isOpen())
                    bar->setQuery(bar->query() + key.text);
                else
                    bar->open(key.text);
            }
            return true;
        }
        // Spaces and punctuation extend the query of an open bar but don't open a closed one; then
        // the key falls through to the rules below.
        if (bar && bar->isOpen() && !isLineBreakOrTab(c)) {
            bar->setQuery(bar->query() + key.text);
            return true;
        }
    }

    if (ctrlOnly(mods) && key.key >= Qt::Key_1 && key.key <= Qt::Key_9) {
        // Ctrl+3 gives n = 3 and selects index 2, which needs at least three visible tabs.
        const int n = key.key - Qt::Key_0;
        const QList<NotchTab> tabs = m_model.visibleTabs();
        if (tabs.size() >= n)
            m_model.select(tabs.at(n - 1));
        return true; // swallowed even with fewer tabs
    }

    // Qt usually reports Shift+Tab as Key_Backtab, so either sign means backwards. This rule
    // stands above the editing check and so works inside a text field too.
    if ((key.key == Qt::Key_Tab || key.key == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
        const bool back = (mods & Qt::ShiftModifier) || key.key == Qt::Key_Backtab;
        m_model.step(back ? -1 : 1);
        return true;
    }

    if (ctrlShiftOnly(mods)) {
        // With Shift held, the same key may arrive as a bracket or as a brace, depending on the
        // layout.
        if (key.key == Qt::Key_BracketLeft || key.key == Qt::Key_BraceLeft) {
            m_model.step(-1);
            return true;
        }
        if (key.key == Qt::Key_BracketRight || key.key == Qt::Key_BraceRight) {
            m_model.step(1);
            return true;
        }
    }

    // In a text field the arrows belong to the caret, so they are passed on.
    if (key.editing || !arrowsOnly(mods))
        return false;
    if (key.key == Qt::Key_Left) {
        m_model.step(-1);
        return true;
    }
    if (key.key == Qt::Key_Right) {
        m_model.step(1);
        return true;
    }
    return false;
}

void NotchInput::resetSwipe()
{
    m_swipeX = 0;
    m_swipeFired = false;
}

void NotchInput::handleScroll(const Scroll& scroll)
{
    // Momentum is dropped so that the glide after a swipe can't add to the next one. Events
    // dropped here don't touch m_lastScrollMs either.
    if (!m_model.expanded() || m_model.clipCycle() || !scroll.precise || scroll.momentum)
        return;
    // Without gesture phases a pause between events ends the gesture.
    const bool paused = m_lastScrollMs >= 0 && scroll.ms - m_lastScrollMs > GesturePauseMs;
    m_lastScrollMs = scroll.ms;
    if (paused || scroll.phase == Qt::ScrollBegin)
        resetSwipe();
    if (scroll.phase == Qt::ScrollEnd) {
        resetSwipe();
        return;
    }
    if (const auto screen = m_controller.chosenScreen()) {
        // Over the notch row and the tab bar a sideways scroll belongs to the tab bar.
        if (scroll.global.y() < screen->geometry.top() + m_model.notchSize().height() + 44)
            return;
    }
    // One gesture moves one tab at most; the rest of it is ignored until a reset.
    if (m_swipeFired)
        return;
    // Only clearly sideways movement counts: 31 across and 20 down passes, 30 and 20 doesn't. An
    // event without any movement fails as well.
    if (!(std::abs(scroll.delta.x()) > 1.5 * std::abs(scroll.delta.y())))
        return;
    // Two events of +30 without inversion add up to -60, past the threshold of 55, and step to the
    // next tab. With inversion they make +60 and step back.
    m_swipeX += scroll.inverted ? scroll.delta.x() : -scroll.delta.x();
    if (std::abs(m_swipeX) > SwipeThreshold) {
        m_swipeFired = true;
        m_model.step(m_swipeX < 0 ? 1 : -1);
    }
}

bool NotchInput::editingInPanel() const
{
    auto* window = qobject_cast<QQuickWindow*>(m_panel.data());
    QQuickItem* item = window ? window->activeFocusItem() : nullptr;
    // Compared by class name, as these types are declared in Qt Quick's private headers.
    return item && (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"));
}

bool NotchInput::eventFilter(QObject* watched, QEvent* event)
{
    // Only the window's own copy of an event: items receive it again afterwards.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        const bool inPanel = window == m_panel;
        const bool passesEscape = window->objectName().startsWith(QLatin1String("feedback"));
        return handleKey(
            {e->key(), e->modifiers(), e->text(), inPanel, inPanel && editingInPanel(), passesEscape});
    }
    // The wheel event is watched but not swallowed, so the content under the pointer still
    // scrolls.
    if (event->type() == QEvent::Wheel && window == m_panel) {
        const auto* e = static_cast<QWheelEvent*>(event);
        handleScroll({QPointF(e->pixelDelta()), !e->pixelDelta().isNull(), e->phase() == Qt::ScrollMomentum,
                      e->phase(), e->inverted(), e->globalPosition(), qint64(e->timestamp())});
    }
    return false;
}
