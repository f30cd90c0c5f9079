// Clip cycler paste latency on a private Xvfb (1920×1080): the app's composition root runs in this
// process with three copies in its history and a window of its own holding the focus, as an
// editor would. Each of 100 cycles holds Super+Shift, taps V and lets go of Shift through XTest;
// the time from that release to the window receiving Ctrl+V is taken. Goal: p99 under 100 ms (the
// 15 ms modifier poll plus the 40 ms paste delay).
// Runs in its own temporary HOME.
#include "App/AppDelegate.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Settings/OnboardingSettings.h"
#include "Support/Paths.h"
#include "Widgets/ClipboardStore.h"
#include "PrivateDisplay.h"
#include "PrivateHome.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QRasterWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int Cycles = 100;

QElapsedTimer benchClock;

class Receiver final : public QRasterWindow {
public:
    qint64 pastedAt = -1; // ns on `benchClock`
protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier))
            pastedAt = benchClock.nsecsElapsed();
    }
};

// Runs the event loop until `done` holds or `ms` passed; false on time-out.
bool waitFor(const std::function<bool()>& done, int ms = 3000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

void fake(Display* display, KeySym sym, bool down)
{
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), down ? True : False, CurrentTime);
    XFlush(display);
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    Xvfb xvfb;
    if (!usePrivateDisplay(xvfb))
        return 1;
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchClock.start();

    Defaults::shared().set(Settings::onboarded, true);
    Paths::ensureDirectories();
    AppDelegate delegate;
    delegate.launch();
    for (const char* text : {"first", "second", "third"}) {
        const qsizetype before = delegate.store<ClipboardStore>().items().size();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
        if (!waitFor([&] { return delegate.store<ClipboardStore>().items().size() > before; })) {
            std::fprintf(stderr, "the history didn't record a copy\n");
            return 1;
        }
    }
    Receiver window;
    window.resize(300, 200);
    window.show();
    window.requestActivate();
    if (!waitFor([&] { return window.isActive(); })) {
        std::fprintf(stderr, "the window didn't take the focus\n");
        return 1;
    }

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    std::vector<double> samples;
    int missed = 0;
    for (int i = 0; i < Cycles; ++i) {
        window.pastedAt = -1;
        fake(display, XK_Super_L, true);
        fake(display, XK_Shift_L, true);
        fake(display, XK_v, true);
        fake(display, XK_v, false);
        if (!waitFor([&] { return delegate.store<NotchModel>().clipCycle().has_value(); })) {
            ++missed;
            fake(display, XK_Shift_L, false);
            fake(display, XK_Super_L, false);
            continue;
        }
        const qint64 released = benchClock.nsecsElapsed();
        fake(display, XK_Shift_L, false);
        if (waitFor([&] { return window.pastedAt >= 0; }))
            samples.push_back(double(window.pastedAt - released) / 1e6);
        else
            ++missed;
        fake(display, XK_Super_L, false);
        waitFor([&] { return !delegate.store<NotchModel>().expanded(); });
        waitFor([] { return false; }, 30); // let the collapse settle
    }
    XCloseDisplay(display);
    if (samples.empty()) {
        std::fprintf(stderr, "no paste arrived\n");
        return 1;
    }
    std::printf("Paste latency, %zu of %d cycles: median %.1f ms, p99 %.1f ms, max %.1f ms "
                "(goal: p99 under 100 ms)\n",
                samples.size(), Cycles, percentile(samples, 0.5), percentile(samples, 0.99),
                *std::max_element(samples.begin(), samples.end()));
    return missed == 0 ? 0 : 1;
}
