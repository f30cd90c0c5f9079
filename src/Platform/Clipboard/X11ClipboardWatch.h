#pragma once

#include "Platform/ClipboardCopy.h"

#include <QMutex>
#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

// Follows the CLIPBOARD selection of the X server Qt draws on, over a connection and on a thread of
// its own: XFixes announces each new owner there, and its types, hint and text are fetched there
// at once, however long the main thread is busy. A copy lives only as long as its owner keeps the
// selection (the next copy ends it), so a copy announced to a busy main thread could be gone by
// the time it looked. The copies are handed to the main thread in the order they were made.
//
// A copy this application made isn't fetched (its owner, Qt's clipboard, answers on the main
// thread): it is read from Qt's clipboard when handed over, as long as it is still ours.
class X11ClipboardWatch final : public QObject {
    Q_OBJECT

public:
    using Copy = ClipboardCopy;
    using Wanted = std::function<bool(const QStringList&, const QByteArray&)>;

    // Starts following; none without an X server, without XFixes, or when no second connection
    // to it can be made. On the main thread.
    static X11ClipboardWatch* start(QObject* parent);
    ~X11ClipboardWatch() override;

    // Decides from the types and the hint whether a copy's text is fetched at all (a concealed
    // copy's isn't). Unset: every text is fetched.
    void setTextWanted(Wanted wanted);

signals:
    // Another program, or this one, copied (on the thread that started the watch).
    void copied(const X11ClipboardWatch::Copy& copy);

private:
    struct Connection;

    X11ClipboardWatch(std::unique_ptr<Connection> connection, QObject* parent);
    // The watch's thread: waits for the announcements until stopped.
    void run();
    // Fetches the copy of the owner that took the selection at `time` (on the watch's thread).
    void take(uint32_t owner, uint32_t time);
    // Hands a copy to the main thread.
    void handOver(Copy copy);
    Wanted wanted();

    std::unique_ptr<Connection> m_x;
    QThread* m_thread = nullptr;
    QMutex m_wantedLock;
    Wanted m_wanted;
};
