#pragma once

#include "Platform/PasteKeyboard.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

class Defaults;

// The desktop portal's remote-desktop keyboard (org.freedesktop.portal.RemoteDesktop), where the
// compositor offers no virtual keyboard of its own (GNOME, KDE Plasma). The first paste that needs
// it opens a session: CreateSession, SelectDevices (the keyboard, kept until the user revokes it,
// with the token the last session left), then Start, where the desktop asks the user. Once allowed
// the session types every later paste; when the desktop closes it, the next paste opens another
// with the kept token, which the desktop may take without asking again. A refusal (or a portal
// that doesn't answer) leaves the paste to the user for the rest of the run.
class PortalPasteKeyboard final : public QObject, public PasteKeyboard {
    Q_OBJECT
public:
    using FocusedWindow = std::function<std::pair<QString, QString>()>;

    // `focused` tells the focused window's class, as the other keyboards tell it; the token the
    // desktop gives back is kept in `defaults`.
    PortalPasteKeyboard(Defaults& defaults, FocusedWindow focused, QObject* parent = nullptr);
    ~PortalPasteKeyboard() override;

    // Whether the portal on the session bus offers a remote-desktop keyboard (a short blocking
    // call).
    static bool offered();

    bool superAndShiftHeld() override { return false; }
    bool tellsHeldKeys() override { return false; }
    bool typesThroughDesktop() override { return true; }
    bool canType() override { return m_state != State::Refused; }
    std::pair<QString, QString> focusedWindowClass() override { return m_focused ? m_focused() : std::pair<QString, QString>(); }
    void typePaste(PasteKeys::Stroke stroke, Done done) override;
    void bell() override { }

private slots:
    void closed(const QVariantMap& details);

private:
    enum class State { Idle,
                       Starting,
                       Started,
                       Refused };

    void createSession();
    void selectDevices();
    void start();
    void started(uint code, const QVariantMap& results);
    void refuse(const QString& why);
    void type(PasteKeys::Stroke stroke, Done done);
    void dropSession();

    Defaults& m_defaults;
    FocusedWindow m_focused;
    State m_state = State::Idle;
    QString m_session;
    // The paste waiting for the session to start: the latest one only.
    std::optional<std::pair<PasteKeys::Stroke, Done>> m_pending;
};
