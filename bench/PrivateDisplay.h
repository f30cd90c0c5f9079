#pragma once

#include "Xvfb.h"

#include <cstdio>

// Starts `xvfb` and points Qt's X11 platform at it, so a benchmark draws on a display of its own.
// Says so on stderr and returns false when the server couldn't start. Call it before the
// application object is made.
inline bool usePrivateDisplay(Xvfb& xvfb)
{
    if (!xvfb.start()) {
        std::fprintf(stderr, "couldn't start Xvfb\n");
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}
