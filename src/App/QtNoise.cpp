/*
 * Filters Qt's message stream through one process-wide handler, which drops repeats of a single
 * Wayland warning and forwards the rest.
 */
#include "App/QtNoise.h"

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cstdio>

namespace QtNoise {

namespace {

QtMessageHandler g_previous = nullptr;
std::atomic<bool> g_leaveSeen{false};

bool isKeyboardLeave(const QMessageLogContext& context, const QString& message)
{
    return context.category && QByteArrayView(context.category) == "qt.qpa.wayland"
        && message.startsWith(QLatin1String("Ignoring unexpected wl_keyboard.leave event"));
}

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // exchange returns the old value: false for the first match, which passes, and true
    // afterwards. It comes last so that other messages never set the flag.
    if (type == QtWarningMsg && isKeyboardLeave(context, message) && g_leaveSeen.exchange(true))
        return;
    if (g_previous) {
        g_previous(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

// Call once: a second call would store handle as its own predecessor, and forwarding would recurse
// without end.
void install() { g_previous = qInstallMessageHandler(handle); }

} // namespace QtNoise
