#include "Platform/ClipboardService.h"

#include "Platform/Wayland/WaylandDesktop.h"
#include "Platform/Wayland/WaylandSession.h"
#include "Platform/X11/X11.h"
#include "Platform/Clipboard/X11ClipboardWatch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace {

// The clipboard of the session the app runs in: a Wayland compositor's data control where it
// offers it, else the X server's (X11 or XWayland) watched from a connection of our own, else Qt's
// clipboard on the compositor.
class DesktopClipboard final : public ClipboardService {
public:
    bool handsOverCopies() const override { return dataControl() || x11(); }
    bool announcesChanges() const override { return X11::available() && X11::hasExtension("XFIXES"); }
    // Through XWayland the X server still sees the copies made in X windows.
    bool seesOtherCopies() const override
    {
        return !WaylandSession::isWaylandSession() || X11::available() || handsOverCopies();
    }
    void setTextWanted(std::function<bool(const QStringList&, const QByteArray&)> wanted) override
    {
        if (dataControl())
            wayland()->setTextWanted(std::move(wanted));
        else if (X11ClipboardWatch* watch = x11())
            watch->setTextWanted(std::move(wanted));
    }
    void setText(const QString& text, bool primaryToo) override
    {
        if (dataControl()) {
            wayland()->setText(text, primaryToo);
        } else if (x11()) {
            // Qt's clipboard owns the selection on the X server, whatever window has focus.
            QClipboard* board = QGuiApplication::clipboard();
            board->setText(text, QClipboard::Clipboard);
            if (primaryToo && board->supportsSelection())
                board->setText(text, QClipboard::Selection);
        }
    }

private:
    bool dataControl() const
    {
        WaylandDesktop* desktop = wayland();
        return desktop && desktop->hasDataControl();
    }

    // The compositor's connection, made on the first question: a process that never asks (a
    // render beside the running app) connects to nothing.
    WaylandDesktop* wayland() const
    {
        if (!m_askedWayland) {
            m_askedWayland = true;
            m_wayland = WaylandDesktop::shared();
            if (m_wayland)
                connect(m_wayland, &WaylandDesktop::copied, this, [this](const WaylandDesktop::Copy& copy) {
                    emit const_cast<DesktopClipboard*>(this)->copied(copy);
                });
        }
        return m_wayland;
    }

    // The X server's clipboard, watched from the first question on where the compositor's data
    // control doesn't hand the copies over.
    X11ClipboardWatch* x11() const
    {
        if (!m_askedX11 && !dataControl()) {
            m_askedX11 = true;
            m_x11 = X11ClipboardWatch::start(QCoreApplication::instance());
            if (m_x11)
                connect(m_x11, &X11ClipboardWatch::copied, this, [this](const X11ClipboardWatch::Copy& copy) {
                    emit const_cast<DesktopClipboard*>(this)->copied(copy);
                });
        }
        return m_x11;
    }

    mutable bool m_askedWayland = false;
    mutable QPointer<WaylandDesktop> m_wayland; // the connection goes with the application
    mutable bool m_askedX11 = false;
    mutable QPointer<X11ClipboardWatch> m_x11; // so does the watch
};

} // namespace

ClipboardService& ClipboardService::shared()
{
    static DesktopClipboard clipboard;
    return clipboard;
}
