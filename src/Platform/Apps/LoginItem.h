#pragma once

#include "Support/Failure.h"

#include <QByteArray>
#include <QString>

// The application's login item as its callers need it: whether it starts at login, and turning
// that on or off. A refusal is one sentence for the user.
class LoginItemPort {
public:
    virtual ~LoginItemPort() = default;
    virtual bool enabled() const = 0;
    virtual Result<void> registerItem() = 0;
    virtual Result<void> unregisterItem() = 0;
};

// The XDG autostart entry $XDG_CONFIG_HOME/autostart/io.halvane.Halvane.desktop (the app's
// desktop-file id). It counts as enabled when it parses as a desktop entry, neither hides itself
// nor is switched off for GNOME, and its Exec runs this executable; an entry the user turned off
// or one left by another build doesn't count. Registering writes it whole (atomically);
// unregistering removes it, and no file is nothing to remove.
class LoginItem final : public LoginItemPort {
public:
    enum class Status { enabled,
                        notRegistered,
                        disabled,
                        otherProgram,
                        unreadable };

    // The app's item for `executable` (Paths::executablePath() when empty) at `path()`.
    explicit LoginItem(const QString& executable = {});
    LoginItem(const QString& executable, const QString& file);

    static QString path();
    static QByteArray text(const QString& executable);
    // What an autostart file with these bytes means for `executable`.
    static Status status(const QByteArray& bytes, const QString& executable);

    Status status() const;
    bool enabled() const override { return status() == Status::enabled; }
    Result<void> registerItem() override;
    Result<void> unregisterItem() override;

private:
    QString m_executable;
    QString m_file;
};
