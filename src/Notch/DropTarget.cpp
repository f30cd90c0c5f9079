/*
 * Follows one drag over the notch and turns its end into calls on the receiver. The event filter
 * stores the drag's data first; setTargeted then asks which actions fit, and updateActions shows
 * the grid or starts its delayed hiding when the targeted or hovering state changes. Both drop
 * paths deliver what they took and finish with setTargeted(false). The drag is held in a QPointer,
 * so it turns null once the mime data is destroyed, and DragPayload reads null as nothing dragged.
 */
#include "Notch/DropTarget.h"

#include "Notch/DragPayload.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWindow>

namespace {

bool holdsFiles(const QMimeData* drag) { return drag && !DragPayload::fileURLs(drag).isEmpty(); }

} // namespace

DropTarget::DropTarget(NotchModel& model, Receiver* receiver, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_receiver(receiver)
{
}

void DropTarget::setDrag(const QMimeData* drag) { m_drag = drag; }

void DropTarget::reset()
{
    // A hide left over from the last opening would otherwise fire into the new one.
    m_hide.cancel();
    m_targeted = false;
    m_hovering.clear();
    m_showActions = false;
    m_actions.clear();
    m_summary.clear();
    emit targetedChanged();
    emit hoveringChanged();
    emit showActionsChanged();
    emit actionsChanged();
}

void DropTarget::setTargeted(bool on)
{
    if (m_targeted == on)
        return;
    m_targeted = on;
    emit targetedChanged();
    // While the grid is up (also while it is about to hide) a returning drag keeps its actions.
    if (on && !m_showActions) {
        const QList<QUrl> urls = DragPayload::previewURLs(m_drag);
        m_actions = m_receiver ? m_receiver->actionsFor(urls) : QStringList();
        m_summary = DragPayload::summary(urls);
        emit actionsChanged();
        if (m_actions.isEmpty()) {
            const NotchTab target = holdsFiles(m_drag) ? NotchTab::Kind::Shelf : NotchTab::Kind::Later;
            if (!(m_model.tab() == target))
                m_model.select(target);
        }
    }
    updateActions();
}

void DropTarget::setHovering(const QString& action)
{
    if (m_hovering == action)
        return;
    m_hovering = action;
    emit hoveringChanged();
    updateActions();
}

void DropTarget::leaveTile(const QString& action)
{
    // When the next tile reports its hover before this one reports leaving, the hover already
    // names the other tile and must stay.
    if (m_hovering == action)
        setHovering(QString());
}

void DropTarget::setShowActions(bool on)
{
    if (m_showActions == on)
        return;
    m_showActions = on;
    emit showActionsChanged();
}

void DropTarget::updateActions()
{
    // Each change starts the wait afresh. Leaving the panel schedules the hide, and a tile's hover
    // within 150 ms cancels it here, so the grid stays up across the gap.
    m_hide.cancel();
    if ((m_targeted || !m_hovering.isEmpty()) && !m_actions.isEmpty()) {
        setShowActions(true);
        return;
    }
    m_hide.schedule(HideMs, [this] { setShowActions(false); });
}

// Closes the grid without the delay. With the actions empty, updateActions can't bring it back
// while the drop is being finished.
void DropTarget::endGrid()
{
    m_hide.cancel();
    setShowActions(false);
    if (!m_actions.isEmpty()) {
        m_actions.clear();
        emit actionsChanged();
    }
    if (!m_hovering.isEmpty()) {
        m_hovering.clear();
        emit hoveringChanged();
    }
}

void DropTarget::receive(const QString& action)
{
    const auto handler = [this, action](const QList<QUrl>& files) {
        // The list is empty when there was nothing to deliver or the image couldn't be saved; then
        // no action starts and received isn't emitted.
        if (files.isEmpty() || !m_receiver)
            return;
        m_receiver->start(action, files);
        emit received(action);
    };
    DragPayload::receiveFiles(m_drag, handler);
}

void DropTarget::drop()
{
    const QMimeData* drag = m_drag;
    if (holdsFiles(drag) || DragPayload::holdsImage(drag)) {
        endGrid();
        receive(QStringLiteral("shelf"));
    } else {
        if (drag) {
            bool linked = false;
            for (const QUrl& url : drag->urls())
                if (url.isValid() && !url.isLocalFile() && m_receiver) {
                    m_receiver->addLink(url.toString(QUrl::FullyEncoded));
                    linked = true;
                }
            // A dragged link often carries its address as text too, so the text counts only when
            // no link was added.
            if (!linked && drag->hasText() && m_receiver)
                m_receiver->addText(drag->text());
        }
        if (!(m_model.tab() == NotchTab(NotchTab::Kind::Later)))
            m_model.select(NotchTab::Kind::Later);
    }
    setTargeted(false);
}

void DropTarget::dropOn(const QString& action)
{
    endGrid();
    receive(action);
    setTargeted(false);
}

void DropTarget::watch(QWindow* window) { window->installEventFilter(this); }

Qt::DropAction DropTarget::takenAs(Qt::DropActions offered)
{
    // Copy beats link: Copy with Move gives Copy, Link with Move gives Link, Move alone gives
    // Ignore.
    if (offered & Qt::CopyAction)
        return Qt::CopyAction;
    if (offered & Qt::LinkAction)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

// Runs before the window's views see the drag, so whatever they accept is accepted as a copy:
// the drag source is told the action of every answer, not only the drop's.
bool DropTarget::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drag = static_cast<QDropEvent*>(event);
        const Qt::DropAction action = takenAs(drag->possibleActions());
        if (action == Qt::IgnoreAction) {
            drag->ignore();
            // Stops the event here, so the window never handles a drag that offers neither copy
            // nor link.
            return true;
        }
        setDrag(drag->mimeData());
        drag->setDropAction(action);
        break;
    }
    default:
        break;
    }
    return false;
}
