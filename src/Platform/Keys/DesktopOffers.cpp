/*
 * Turns a desktop into what the settings can say about global keys: who takes them, and the advice
 * that goes with that. X11 returns early with the advice left empty; for the others
 * DesktopShortcut writes the texts around the app's link commands.
 */
#include "Platform/Keys/DesktopOffers.h"

DesktopOffers DesktopOffers::of(DesktopShortcut::Desktop desktop)
{
    DesktopOffers offers;
    switch (desktop) {
    case DesktopShortcut::Desktop::X11:
        offers.keys = Keys::Own;
        return offers; // no advice: the keys work as named
    case DesktopShortcut::Desktop::Portal:
        offers.keys = Keys::Desktop;
        break;
    case DesktopShortcut::Desktop::Gnome:
    case DesktopShortcut::Desktop::Sway:
    case DesktopShortcut::Desktop::Kde:
    case DesktopShortcut::Desktop::Other:
        offers.keys = Keys::UserBinds;
        break;
    }
    offers.toggle = DesktopShortcut::advice(desktop, DesktopShortcut::toggleCommand());
    offers.cycle = DesktopShortcut::cycleAdvice(desktop, DesktopShortcut::linkCommand(QStringLiteral("cycle")));
    return offers;
}

DesktopOffers DesktopOffers::current() { return of(DesktopShortcut::current()); }
