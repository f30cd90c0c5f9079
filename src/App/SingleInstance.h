#pragma once

#include <QObject>
#include <QUrl>

#include <memory>
#include <optional>

class QThread;

// One running app per user: the first launch holds a lock on a file in the data folder and
// answers on the session bus as io.halvane.Halvane; a later launch hands its URL over and exits.
// The lock is the kernel's, on the open file, so it goes with the process that held it however
// that ended: a file left behind by a crash or a power cut, empty or holding anything, is free.
// The calls are answered on a bus connection and a thread of their own, before the link is
// acted on: a later launch hears back at once however busy the UI thread is, also while the app
// is still starting, and the link waits for the UI thread as `urlReceived`.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* service = "io.halvane.Halvane";
    static constexpr const char* objectPath = "/io/halvane/Halvane";

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; false when another live Halvane holds it, or when it can't be taken at
    // all, which `failure` then tells.
    bool acquire();
    // Why the last `acquire` couldn't take the lock, when no other app holds it (a read-only or
    // full disk, a lock left behind that can't be written over); empty otherwise.
    QString failure() const { return m_failure; }
    // Takes over the lock another process of this app took and passed on open as `fd` (a link
    // launch to the app it starts); false, with `fd` closed, when `fd` isn't that lock held.
    bool adopt(int fd);
    // Hands the held lock's open file to the caller, still locked: this object no longer owns it.
    int takeLock();
    // Lets the lock go again, for the app this launch starts in its place.
    void release();
    // Publishes this app on the session bus so later launches reach it.
    void listen();
    // Hands `url` (if any) to the running app; true when there was nothing to hand over or
    // the running app took it (or has it, and hasn't answered in time). An app still starting
    // (it holds the lock, and isn't on the bus yet) is waited for. False when no app answered
    // and none holds the lock any more.
    bool forward(const std::optional<QUrl>& url) const;

    // The first "halvane:" URL among the arguments (the program path at index 0 is skipped).
    static std::optional<QUrl> urlArgument(const QStringList& arguments);
    // The first argument that names the "halvane:" scheme but isn't a valid link, made safe to
    // print (control characters, blanks and other bytes outside a link percent-encoded).
    static std::optional<QString> invalidLink(const QStringList& arguments);

Q_SIGNALS:
    // A link a later launch handed over, on this object's thread, with the startup id the
    // desktop gave that launch (empty without one).
    void urlReceived(const QUrl& url, const QByteArray& startupId);

private:
    bool writeContents(int fd, const QString& path);

    int m_lock = -1; // the open lock file while this launch holds it
    QString m_failure;
    std::unique_ptr<QThread> m_busThread; // the receiver of the calls lives there
};
