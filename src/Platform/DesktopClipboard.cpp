#include "Platform/ClipboardService.h"

#include "Platform/WaylandDesktop.h"
#include "Platform/WaylandSession.h"
#include "Platform/X11.h"

#include <QPointer>

namespace {

// The clipboard of the session the app runs in: a Wayland compositor's data control where it
// offers it, else Qt's clipboard on the X server (X11 or XWayland) or the compositor.
class DesktopClipboard final : public ClipboardService {
public:
    bool handsOverCopies() const override
    {
        WaylandDesktop* desktop = wayland();
        return desktop && desktop->hasDataControl();
    }
    bool announcesChanges() const override { return X11::available() && X11::hasExtension("XFIXES"); }
    // Through XWayland the X server still sees the copies made in X windows.
    bool seesOtherCopies() const override
    {
        return !WaylandSession::isWaylandSession() || X11::available() || handsOverCopies();
    }
    void setTextWanted(std::function<bool(const QStringList&, const QByteArray&)> wanted) override
    {
        if (WaylandDesktop* desktop = wayland())
            desktop->setTextWanted(std::move(wanted));
    }
    void setText(const QString& text, bool primaryToo) override
    {
        if (handsOverCopies())
            wayland()->setText(text, primaryToo);
    }

private:
    // The compositor's connection, made on the first question: a process that never asks (a
    // render beside the running app) connects to nothing.
    WaylandDesktop* wayland() const
    {
        if (!m_asked) {
            m_asked = true;
            m_wayland = WaylandDesktop::shared();
            if (m_wayland)
                connect(m_wayland, &WaylandDesktop::copied, this, [this](const WaylandDesktop::Copy& copy) {
                    emit const_cast<DesktopClipboard*>(this)->copied(copy);
                });
        }
        return m_wayland;
    }

    mutable bool m_asked = false;
    mutable QPointer<WaylandDesktop> m_wayland; // the connection goes with the application
};

} // namespace

ClipboardService& ClipboardService::shared()
{
    static DesktopClipboard clipboard;
    return clipboard;
}
