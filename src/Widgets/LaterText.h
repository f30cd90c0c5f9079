#pragma once

#include "Widgets/LaterItem.h"
#include "Widgets/LaterStore.h"

#include <QColor>
#include <QString>

// The texts and colours of the Later tab's rows and messages.
namespace LaterText {

// The palette slot of a link tile for a host (or "?"): the same host always gets the same slot.
int colorSlot(const QString& host);
// The tile colour of that slot: blue, purple, pink, orange, teal, indigo, green, red, mint, cyan.
QColor color(const QString& host);
// The tile's letter: the host's first character, upper-cased, with "www." removed; "?" without.
QString letter(const LaterItem& item);
// The start of a row's meta line: the host, else the part of a note its title doesn't show,
// else "Note".
QString lead(const LaterItem& item);
// What the list says when nothing is shown while the store holds items.
QString noMatch(const QString& draft);
// The status after Return saved the draft.
QString saved(const LaterItem& item);
// The status after a browser capture: its error, or how many tabs were saved from where.
QString captured(const LaterStore::Capture& capture);

} // namespace LaterText
