#include "Platform/PlatformInfo.h"

#include <QDeadlineTimer>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace PlatformInfo {

bool compositorSizesWindows() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool hasX11Display()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

QString notAvailable(const QString& what)
{
    return QStringLiteral("%1 isn't available on this system.").arg(what);
}

namespace {

// Runs in the child: libGL is opened here only, so the driver it loads (for llvmpipe, LLVM
// itself, some 60 MB) stays out of the parent.
QByteArray askGlx()
{
    using QueryExtensions = const char* (*)(Display*, int);
    using QueryServerString = const char* (*)(Display*, int, int);
    using GetProcAddress = void* (*)(const unsigned char*);
    using QueryRendererString = const char* (*)(Display*, int, int, int);
    constexpr int glxVendor = 0x1;
    constexpr int glxRendererDeviceIdMesa = 0x8184;

    void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    Display* display = gl ? XOpenDisplay(nullptr) : nullptr;
    if (!display)
        return {};
    const auto extensions = reinterpret_cast<QueryExtensions>(dlsym(gl, "glXQueryExtensionsString"));
    const auto serverString = reinterpret_cast<QueryServerString>(dlsym(gl, "glXQueryServerString"));
    const auto procAddress = reinterpret_cast<GetProcAddress>(dlsym(gl, "glXGetProcAddressARB"));
    const int screen = XDefaultScreen(display);
    const char* list = extensions ? extensions(display, screen) : nullptr;
    if (!list)
        return {}; // no GLX on this display
    // Mesa names its device without a context; every software rasteriser is a Mesa driver.
    if (std::strstr(list, "GLX_MESA_query_renderer") && procAddress) {
        const auto query = reinterpret_cast<QueryRendererString>(
            procAddress(reinterpret_cast<const unsigned char*>("glXQueryRendererStringMESA")));
        if (const char* device = query ? query(display, screen, 0, glxRendererDeviceIdMesa) : nullptr)
            return QByteArray(device);
    }
    const char* vendor = serverString ? serverString(display, screen, glxVendor) : nullptr;
    return vendor ? QByteArray(vendor) : QByteArray();
}

// Reads what the child writes until it closes its end or the deadline passes.
std::optional<QByteArray> readUntil(int fd, QDeadlineTimer deadline)
{
    QByteArray out;
    char buffer[256];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return out;
        out.append(buffer, n);
    }
}

} // namespace

std::optional<QByteArray> glRenderer(int timeoutMs)
{
    if (!hasX11Display())
        return std::nullopt;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(fds[0]);
        const QByteArray name = askGlx();
        const bool written = !name.isEmpty() && ::write(fds[1], name.constData(), size_t(name.size())) == name.size();
        // _exit: the parent's buffers and exit handlers are not the child's to run.
        ::_exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    std::optional<QByteArray> name = readUntil(fds[0], QDeadlineTimer(timeoutMs));
    ::close(fds[0]);
    int status = 0;
    if (!name) {
        // A driver that hangs must not hold up the start.
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return std::nullopt;
    }
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || name->isEmpty())
        return std::nullopt;
    return name->trimmed();
}

} // namespace PlatformInfo
