#pragma once

#include "Platform/X11/X11.h"

#include <QProcess>
#include <QTest>

// Starts openbox on the test's X display, a window manager as on a user's desktop; true once it
// manages windows (it names itself on the root window), at most 10 s later.
inline bool startOpenbox(QProcess& wm)
{
    wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    return wm.waitForStarted() && QTest::qWaitFor([] { return !X11::cardinals(X11::root(), X11::atom("_NET_SUPPORTING_WM_CHECK"), 33 /* WINDOW */).isEmpty(); }, 10000);
}
