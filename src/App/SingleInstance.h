#pragma once

#include <QLockFile>
#include <QObject>
#include <QUrl>

#include <optional>

// One running app per user: the first launch holds a lock file in the data folder and answers
// on the session bus as io.halvane.Halvane; a later launch hands its URL over and exits.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.halvane.Halvane")

public:
    static constexpr const char* service = "io.halvane.Halvane";
    static constexpr const char* objectPath = "/io/halvane/Halvane";

    explicit SingleInstance(QObject* parent = nullptr);

    // Takes the lock; false when another live Halvane holds it.
    bool acquire();
    // Lets the lock go again, for the app this launch starts in its place.
    void release();
    // Publishes this app on the session bus so later launches reach it.
    void listen();
    // Hands `url` (if any) to the running app; true when there was nothing to hand over or
    // the running app took it.
    bool forward(const std::optional<QUrl>& url) const;

    // The first "halvane:" URL among the arguments (the program path at index 0 is skipped).
    static std::optional<QUrl> urlArgument(const QStringList& arguments);

public Q_SLOTS:
    // Called by a later launch over D-Bus.
    Q_SCRIPTABLE void Open(const QString& url);

Q_SIGNALS:
    void urlReceived(const QUrl& url);

private:
    QLockFile m_lock;
};
