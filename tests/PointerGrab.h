#pragma once

#include "Platform/X11/X11.h"

#include <xcb/xcb.h>

#include <cstdlib>

// Whether another client holds the pointer: the capture tool grabs it while the user chooses a
// region, and a drag sent before that would go to the windows below. The probe holds the grab
// for one round trip only, which the tool's own retries ride out.
inline bool pointerGrabbedElsewhere()
{
    xcb_connection_t* c = X11::connection();
    auto* reply = xcb_grab_pointer_reply(c,
                                         xcb_grab_pointer(c, 0, X11::root(), 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                                          XCB_CURRENT_TIME),
                                         nullptr);
    const bool elsewhere = reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
    if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) {
        xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
        xcb_flush(c);
    }
    free(reply);
    return elsewhere;
}
