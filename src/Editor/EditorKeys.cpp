#include "Editor/EditorKeys.h"

#include "Editor/ShotDocument.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

namespace {

// Whether the window's focus is in something that takes typed text (a text field or area).
bool typingIn(QWindow* window)
{
    QObject* focus = window ? window->focusObject() : nullptr;
    if (!focus)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImReadOnly);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool() && !query.value(Qt::ImReadOnly).toBool();
}

} // namespace

EditorKeys::EditorKeys(ShotDocument& doc, QObject* parent)
    : QObject(parent)
    , m_doc(doc)
{
    // The window travels in a signal that QML and queued connections receive.
    qRegisterMetaType<QWindow*>();
}

EditorKeys::~EditorKeys()
{
    if (m_installed && qApp)
        qApp->removeEventFilter(this);
}

void EditorKeys::endPointerPick(QWindow* window)
{
    if (!window)
        return;
    const QPointF at = window->mapFromGlobal(QCursor::pos());
    QMouseEvent release(QEvent::MouseButtonRelease, at, QPointF(QCursor::pos()), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

void EditorKeys::install()
{
    if (m_installed || !qApp)
        return;
    // The application calls the filter installed last first: installed after the notch's, the
    // editor's keys (Escape among them) stop here and never collapse the notch.
    qApp->installEventFilter(this);
    m_installed = true;
}

bool EditorKeys::isEditorWindow(const QWindow* window)
{
    return window && window->objectName().startsWith(QLatin1String("editor"));
}

EditorKeys::Outcome EditorKeys::handleKey(const Key& key, QWindow* window)
{
    if (!isEditorWindow(window))
        return Outcome::pass;
    const Qt::KeyboardModifiers mods = key.modifiers & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier) {
        if (key.key != Qt::Key_Return)
            return Outcome::pass;
        emit copyAndCloseRequested(window);
        return Outcome::copyAndClose;
    }
    if (mods != Qt::NoModifier || key.typing)
        return Outcome::pass;
    switch (key.key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        m_doc.deleteSelection();
        return Outcome::deleteSelection;
    case Qt::Key_Escape:
        m_doc.setSelection({});
        m_doc.setSelectedText({});
        m_doc.setTool(Shot::Tool::select);
        return Outcome::clearSelection;
    default:
        break;
    }
    QString text = key.text.toLower();
    if (text.isEmpty() && key.key >= Qt::Key_A && key.key <= Qt::Key_Z)
        text = QChar(u'a' + (key.key - Qt::Key_A));
    if (text.isEmpty())
        return Outcome::pass;
    for (const Shot::ToolInfo& info : Shot::tools()) {
        if (QChar(QLatin1Char(info.key)) == text.front()) {
            m_doc.setTool(info.tool);
            return Outcome::tool;
        }
    }
    return Outcome::pass;
}

bool EditorKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // Only the window's own copy of an event: items receive it again afterwards.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!isEditorWindow(window))
        return false;
    const auto* e = static_cast<QKeyEvent*>(event);
    return handleKey({e->key(), e->modifiers(), e->text(), typingIn(window)}, window) != Outcome::pass;
}
