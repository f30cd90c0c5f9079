#pragma once

#include <QByteArray>
#include <QObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

// Focusing a window by the process that owns it, where the Wayland compositor lets a client ask:
// sway (and i3 on X11) through their IPC socket, with the command `[pid=N] focus`; elsewhere in
// a Wayland session KDE's KWin through a script it runs (KWinFocus). A compositor that offers no
// such way (GNOME) answers false, and the caller does what it does on X11.
namespace CompositorFocus {

// The socket of the compositor's IPC (SWAYSOCK, else I3SOCK); none outside such a session.
std::optional<QString> socketPath();

// Pure: the command that focuses the window of `pid`. The pid is a number, so the command can't
// carry anything else.
QByteArray focusCommand(qint32 pid);
// Pure: one IPC message, "i3-ipc", the payload's length and the message type (native byte order),
// then the payload.
QByteArray message(quint32 type, const QByteArray& payload);
// Pure: whether the reply to a command (a JSON list of results) says the first one succeeded.
bool succeeded(const QByteArray& replyPayload);

struct Message {
    quint32 type = 0;
    QByteArray payload;
};
// Pure: the first whole message in `buffer`, taken out of it; nothing while the buffer holds only
// part of one. Bytes that don't start a message are dropped.
std::optional<Message> takeMessage(QByteArray& buffer);
// Pure: whether a message is the compositor's event that a window took the focus.
bool isFocusEvent(const Message& message);
// Pure: whether a message is the compositor's event that it made a workspace.
bool isNewWorkspaceEvent(const Message& message);
// Pure: whether a run of events, from a window's focus event to the answer to a question asked
// after it, tells of the user focusing a window. A compositor that makes a workspace (a screen
// was plugged in) moves the focus itself: sway hands it to the window the keys last went to, to
// the new workspace and back to the surface that holds the keys, all before it answers.
bool userFocused(const QList<Message>& run);

// Tells each time the user focuses a window while it lives, through the compositor's IPC (an
// event subscription): a click on a window, its title bar or its tab focuses it, and so does a
// key binding. The focus the compositor moves itself as it makes a workspace isn't told. Inert
// where there is no such socket or the compositor refuses the subscription.
class FocusWatch final : public QObject {
    Q_OBJECT
public:
    explicit FocusWatch(QObject* parent = nullptr);
    ~FocusWatch() override;
    bool watching() const { return m_fd >= 0; }

signals:
    void windowFocused();

private:
    void read();
    void take(const Message& message);
    void stop();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_buffer;
    bool m_subscribed = false;
    QList<Message> m_run; // since a window's focus event, until the compositor answers
    bool m_asked = false;
};

// Focuses the window of the first process of `pids` that has one, through sway's IPC where its
// socket is set, else through KWin; false when none has or the compositor can't be asked. Blocks
// until the compositor answers (up to about a second): never on the UI thread.
bool focusFirst(const QList<qint32>& pids);

// focusFirst() on a worker thread; `done` learns on `context`'s thread whether a window came
// forward, and never once `context` is gone.
void focusFirstInBackground(const QList<qint32>& pids, QObject* context, std::function<void(bool focused)> done);

} // namespace CompositorFocus
