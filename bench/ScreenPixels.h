#pragma once

// X11's headers define names (None, Bool, Status…) that break Qt's: include this after Qt's headers.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Whether the screen's pixel at x, y is dark: the notch's panel there, not the desktop's light
// root window. Read from the screen, as a user would see it.
inline bool darkAt(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    const int r = int((pixel >> 16) & 0xff), g = int((pixel >> 8) & 0xff), b = int(pixel & 0xff);
    return (r + g + b) / 3 < 60;
}

// What a figure of the closed notch adds when the open panel still shows at (960, 200), where it
// lies on the bench's 1920-wide screen: the figure is then of the open notch.
inline const char* stillOpenNote(Display* display)
{
    return darkAt(display, 960, 200) ? "   (the notch was still open)" : "";
}
