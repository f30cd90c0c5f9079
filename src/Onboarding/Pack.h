#pragma once

#include "Notch/NotchTab.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

class Defaults;
class NotchModel;

// A named bundle of built-in tabs a new user picks in the welcome window. The enumerators are in
// declaration order, and a choice is a set ordered by it, so everything that walks a choice
// (the stored array, the tint of the packs step) is the same on every run.
enum class Pack { Everyday,
                  Creative,
                  Work,
                  Developer };

using PackSet = std::set<Pack>;

namespace Packs {

const QList<Pack>& all();
QString raw(Pack pack);
std::optional<Pack> fromRaw(const QString& raw); // exactly the four raw values
QString title(Pack pack);
QString subtitle(Pack pack);
QString symbol(Pack pack);
QColor tint(Pack pack);
QList<NotchTab> tabs(Pack pack); // in the pack's order, as the tabs' records place them

PackSet fromRawList(const QStringList& raws); // unknown strings are skipped
QStringList rawList(const PackSet& packs);

// The stored choice; a value of another type, or no value, reads as no packs.
PackSet saved(const Defaults& defaults);
// The tabs of the chosen packs, without repeats; the developer pack leads when chosen.
QList<NotchTab> tabsFor(const PackSet& packs);
// Stores the choice and puts it into effect: exactly the chosen built-ins visible, the chosen
// tabs first in the order, the first of them selected. Custom tabs keep their hidden state.
void apply(const PackSet& packs, NotchModel& model, Defaults& defaults);

// The miniature desktop's colours for a choice (a diagonal gradient, first to last).
QList<QColor> wallpaper(const PackSet& packs);
// The welcome window's background tint on the packs step.
QColor stepTint(const PackSet& packs);
QColor purple();

} // namespace Packs
