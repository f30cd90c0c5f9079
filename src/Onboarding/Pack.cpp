/*
 * Defines the packs and turns a choice of them into tabs, colours and stored settings. A fixed
 * table gives texts and tints, while the tabs come from the built-in tabs' own records. A stored
 * choice is read by saved into a set; apply writes it back, resolves it through tabsFor and
 * updates the notch model.
 */
#include "Onboarding/Pack.h"

#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Settings/OnboardingSettings.h"

#include <QMap>

namespace {

struct PackRow {
    Pack pack;
    const char* raw;
    const char* title;
    const char* subtitle;
    const char* symbol;
    QColor tint;
};

// The platform's dark-scheme named colours.
const QColor kOrange(255, 159, 10);
const QColor kPink(255, 55, 95);
const QColor kBlue(10, 132, 255);
const QColor kGreen(48, 209, 88);
const QColor kPurple(191, 90, 242);

const QList<PackRow>& packRows()
{
    static const QList<PackRow> table = {
        {Pack::Everyday, "everyday", "Everyday", "Music, your day, clipboard and a shelf for files", "sparkles", kOrange},
        {Pack::Creative, "creative", "Creative", "Screenshots, a share-ready editor, file conversions", "paintpalette.fill", kPink},
        {Pack::Work, "work", "Work & study", "Calendar, reminders, focus timer and read-later", "briefcase.fill", kBlue},
        {Pack::Developer, "developer", "Developer", "Coding agents, AI usage limits and custom widgets", "terminal.fill", kGreen},
    };
    return table;
}

// The enumerator's value is the row index, so the table must keep the enum's order and have a row
// for each pack.
const PackRow& packRow(Pack pack) { return packRows()[static_cast<int>(pack)]; }

} // namespace

namespace Packs {

const QList<Pack>& all()
{
    static const QList<Pack> packs = {Pack::Everyday, Pack::Creative, Pack::Work, Pack::Developer};
    return packs;
}

QString raw(Pack pack) { return QString::fromLatin1(packRow(pack).raw); }

std::optional<Pack> fromRaw(const QString& value)
{
    // The match is exact and case-sensitive: "work" gives Pack::Work, "Work" gives nothing.
    for (const PackRow& r : packRows())
        if (value == QLatin1String(r.raw))
            return r.pack;
    return std::nullopt;
}

QString title(Pack pack) { return QString::fromUtf8(packRow(pack).title); }
QString subtitle(Pack pack) { return QString::fromUtf8(packRow(pack).subtitle); }
QString symbol(Pack pack) { return QString::fromLatin1(packRow(pack).symbol); }
QColor tint(Pack pack) { return packRow(pack).tint; }
QList<NotchTab> tabs(Pack pack)
{
    // Each tab's record names the packs that bring it and its place in them.
    QMap<int, NotchTab> placed;
    // The map sorts by place, whatever order the built-ins come in. Places must differ within a
    // pack, since a second tab at the same place replaces the first.
    for (const NotchTab& tab : NotchTab::builtIns())
        for (const TabPlace& in : tab.record()->packs)
            if (in.list && raw(pack) == QLatin1String(in.list))
                placed.insert(in.place, tab);
    return placed.values();
}
QColor purple() { return kPurple; }

PackSet fromRawList(const QStringList& raws)
{
    PackSet packs;
    for (const QString& value : raws)
        if (const auto pack = fromRaw(value))
            packs.insert(*pack);
    return packs;
}

QStringList rawList(const PackSet& packs)
{
    QStringList list;
    for (Pack pack : packs)
        list << raw(pack);
    return list;
}

PackSet saved(const Defaults& defaults)
{
    // Any stored value but a list of text reads empty, a list holding anything else included.
    return fromRawList(defaults.get(Settings::packs));
}

QList<NotchTab> tabsFor(const PackSet& packs)
{
    QList<Pack> walk = all();
    // Moving the pack to the front changes only the walk: with Everyday and Developer chosen,
    // Developer's tabs come first, then Everyday's.
    if (packs.count(Pack::Developer)) {
        walk.removeAll(Pack::Developer);
        walk.prepend(Pack::Developer);
    }
    QList<NotchTab> list;
    for (Pack pack : walk) {
        if (!packs.count(pack))
            continue;
        for (const NotchTab& tab : tabs(pack))
            if (!list.contains(tab))
                list << tab;
    }
    return list;
}

void apply(const PackSet& packs, NotchModel& model, Defaults& defaults)
{
    defaults.set(Settings::packs, rawList(packs));
    const QList<NotchTab> chosen = tabsFor(packs);
    // Only built-ins are touched, so the hidden state of other tabs isn't set here.
    for (const NotchTab& tab : NotchTab::builtIns())
        model.setHidden(tab, !chosen.contains(tab));
    // The remaining built-ins follow in their own order: with built-ins A, B, C, D and C, A
    // chosen, the order is C, A, B, D.
    QList<NotchTab> order = chosen;
    for (const NotchTab& tab : NotchTab::builtIns())
        if (!order.contains(tab))
            order << tab;
    model.setOrder(order);
    // An empty choice hides the built-ins but leaves the selection alone.
    if (!chosen.isEmpty())
        model.selectKey(chosen.first().key());
}

QList<QColor> wallpaper(const PackSet& packs)
{
    if (packs.empty())
        return {QColor::fromRgbF(0.15f, 0.15f, 0.15f), QColor::fromRgbF(0.3f, 0.3f, 0.3f)};
    // Sorted by raw value, so the gradient reads the same whatever order the packs were picked in.
    QStringList sorted = rawList(packs);
    sorted.sort();
    QList<QColor> colours{QColor::fromRgbF(0.08f, 0.08f, 0.08f)};
    for (const QString& value : sorted) {
        // The value came from raw(), so fromRaw finds its pack. Everyday and Creative give three
        // colours: the dark start, Creative's pink, then Everyday's orange.
        QColor c = tint(*fromRaw(value));
        c.setAlphaF(0.7f);
        colours << c;
    }
    return colours;
}

// The set's first element is the earliest enumerator, so Work with Developer gives Work's blue,
// although Developer's tabs lead.
QColor stepTint(const PackSet& packs) { return packs.empty() ? kOrange : tint(*packs.begin()); }

} // namespace Packs
