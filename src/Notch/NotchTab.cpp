/*
 * Keeps the tab registry: a compile-time table for the built-ins, a vector for records added at
 * run time, and one list of tabs spanning both. A tab without a custom id is just its kind number,
 * which record() turns into a place in the table or the vector; key, title, symbol and view read
 * their text through it. Custom widgets' tabs have no record, so those methods answer for them
 * before calling record().
 */
#include "Notch/NotchTab.h"
#include "Notch/NotchTabKind.h"

#include <QHash>
#include <QObject>

#include <iterator>
#include <vector>

namespace {

using Kind = NotchTab::Kind;

// The kind serves the compile-time check and the filling of the registry; record() finds an entry
// by position alone.
struct BuiltIn {
    Kind kind;
    TabRecord record;
};

// The order here is also the order of the registry list, and so the order in which keys and link
// names are matched.
constexpr BuiltIn kBuiltIns[] = {
    {Kind::Agents,
     {.key = "agents",
      .title = "Agents",
      .symbol = "terminal",
      .view = "Agents/AgentsView.qml",
      .stores = {"AgentStore", "AgentSetup"},
      .words = "claude codex cursor sessions coding",
      .packs = {{{"developer", 0}}},
      .renders = true,
      .settleMs = 7000}},
    {Kind::Usage,
     {.key = "usage",
      .title = "AI Usage",
      .symbol = "gauge.with.dots.needle.33percent",
      .view = "Usage/UsageView.qml",
      .stores = {"UsageStore"},
      .words = "limits tokens plan ai",
      .packs = {{{"developer", 1}}},
      .renders = true}},
    {Kind::Clipboard,
     {.key = "clipboard",
      .title = "Clipboard",
      .symbol = "doc.on.clipboard",
      .view = "Clipboard/ClipboardView.qml",
      .stores = {"ClipboardStore"},
      .words = "paste history copy",
      .packs = {{{"everyday", 1}, {"creative", 3}, {"developer", 3}}},
      .welcomePlace = 2,
      .renders = true}},
    {Kind::Later,
     {.key = "later",
      .title = "Later",
      .symbol = "bookmark",
      .view = "Later/LaterView.qml",
      .stores = {"LaterStore"},
      .words = "bookmarks links notes read later",
      .packs = {{{"work", 2}}},
      .renders = true}},
    {Kind::Reminders,
     {.key = "reminders",
      .title = "Reminders",
      .symbol = "checklist",
      .view = "Reminders/RemindersView.qml",
      .stores = {"RemindersStore"},
      .words = "todo tasks",
      .packs = {{{"work", 1}}},
      .renders = true}},
    {Kind::Media,
     {.key = "media",
      .title = "Now Playing",
      .symbol = "music.note",
      .view = "Media/MediaView.qml",
      .stores = {"MediaStore"},
      .words = "music spotify song now playing",
      .packs = {{{"everyday", 0}, {"creative", 4}}},
      .welcomePlace = 0,
      .renders = true}},
    {Kind::Shelf,
     {.key = "shelf",
      .title = "Shelf",
      .symbol = "tray",
      .view = "Shelf/ShelfView.qml",
      .stores = {"ShelfStore"},
      .words = "files airdrop drop",
      .packs = {{{"everyday", 2}, {"creative", 1}}},
      .welcomePlace = 3}},
    {Kind::Screenshots,
     {.key = "screenshots",
      .title = "Screenshots",
      .symbol = "camera.viewfinder",
      .view = "Screenshots/ScreenshotsView.qml",
      .stores = {"ScreenshotStore", "ScreenshotsTab"},
      .words = "capture editor beautify",
      .packs = {{{"creative", 0}}},
      .welcomePlace = 4}},
    {Kind::Tools,
     {.key = "tools",
      .title = "Quick Tools",
      .symbol = "wrench.and.screwdriver",
      .view = "Tools/QuickToolsView.qml",
      .stores = {"QuickToolsStore"},
      .words = "calculator convert colour color qr translate",
      .packs = {{{"everyday", 4}, {"creative", 2}, {"developer", 4}}},
      .renders = true,
      .settleMs = 0}},
    {Kind::Focus,
     {.key = "focus",
      .title = "Focus",
      .symbol = "timer",
      .view = "Focus/FocusView.qml",
      .stores = {"FocusStore"},
      .words = "pomodoro timer stopwatch",
      .packs = {{{"work", 3}}},
      .welcomePlace = 5,
      .renders = true, // its store is drawn as made: no session runs
      .settleMs = 0}},
    {Kind::Today,
     {.key = "today",
      .title = "Today",
      .symbol = "calendar",
      .view = "Today/TodayView.qml",
      .stores = {"CalendarStore"},
      .words = "calendar meetings events",
      .packs = {{{"everyday", 3}, {"work", 0}}},
      .welcomePlace = 1,
      .renders = true}},
    {Kind::System,
     {.key = "system",
      .title = "System",
      .symbol = "cpu",
      .view = "System/SystemView.qml",
      .stores = {"SystemStore"},
      .words = "cpu memory battery disk",
      .packs = {{{"developer", 2}}},
      .renders = true}},
};

// Each built-in's record stands at its kind's number, and every kind but `Custom` has one.
constexpr bool inKindOrder()
{
    // A record put between Usage and Clipboard without its enumerator would leave Clipboard at
    // index 3 with kind 2, and the build stops.
    for (std::size_t i = 0; i < std::size(kBuiltIns); ++i)
        if (static_cast<std::size_t>(kBuiltIns[i].kind) != i)
            return false;
    // The loop alone would accept a table that lacks its last records; `Custom` is 12, so twelve
    // are required.
    return std::size(kBuiltIns) == static_cast<std::size_t>(Kind::Custom);
}
static_assert(inKindOrder(), "the built-in tabs' records must follow NotchTab::Kind, one each");

// The records of the tabs added at run time, in the order they were added; their kinds count on
// from just past `Custom`.
std::vector<TabRecord>& added()
{
    // Being local to the function, the vector is made on first use, whatever the order in which
    // other files' statics are set up.
    static std::vector<TabRecord> records;
    return records;
}

// With `Custom` at 12, the first added tab gets kind 13.
constexpr int kFirstAdded = static_cast<int>(Kind::Custom) + 1;

QList<NotchTab>& registered()
{
    // Filled once, on the first call, with the built-ins in table order; add() appends to it
    // afterwards.
    static QList<NotchTab> tabs = [] {
        QList<NotchTab> list;
        for (const auto& b : kBuiltIns)
            list << NotchTab(b.kind);
        return list;
    }();
    return tabs;
}

const QLatin1String kCustomPrefix("custom:");

} // namespace

// A default-made tab has kind 0, and its record is whatever stands first in the table, so the
// first enumerator must stay at 0.
static_assert(NotchTab::Kind{} == NotchTab::Kind::Agents, "a tab made with no kind is the first built-in");

const QList<NotchTab>& NotchTab::builtIns() { return registered(); }

NotchTab NotchTab::custom(const QString& id) { return NotchTab(Kind::Custom, id); }

bool NotchTab::isCustom() const { return m_kind == Kind::Custom; }

NotchTab NotchTab::add(const TabRecord& record)
{
    // The record goes in first because the new kind is worked out from the vector's size: one
    // record gives 13 + 1 - 1 = 13, the second 14. Growing the vector may move its records, so a
    // pointer that record() gave for an added tab must not be kept across this call.
    added().push_back(record);
    // The enum's underlying type is fixed as int, so a number past the last enumerator is still a
    // valid value.
    const NotchTab tab(static_cast<Kind>(kFirstAdded + int(added().size()) - 1));
    registered() << tab;
    return tab;
}

const TabRecord* NotchTab::record() const
{
    const int number = static_cast<int>(m_kind);
    // No further bounds check is needed for a kind below `Custom`: the static_assert ensures the
    // table has an entry at each of these numbers.
    if (number < static_cast<int>(Kind::Custom))
        return &kBuiltIns[number].record;
    // For `Custom` itself this is -1 wrapped to a huge unsigned number; the test against
    // kFirstAdded below turns that into null.
    const std::size_t index = std::size_t(number - kFirstAdded);
    return number >= kFirstAdded && index < added().size() ? &added()[index] : nullptr;
}

std::optional<NotchTab> NotchTab::fromKey(const QString& key)
{
    // The prefix is tested before the registry, so "custom:clock" gives the tab of id "clock"
    // whether or not such a widget exists, and an added tab whose key began with "custom:" could
    // not be found here.
    if (key.startsWith(kCustomPrefix))
        return custom(key.mid(kCustomPrefix.size()));
    // The comparison is exact and the first match wins, so a second tab with the same key would be
    // out of reach.
    for (const NotchTab& tab : registered())
        if (key == QLatin1String(tab.record()->key))
            return tab;
    return std::nullopt;
}

// The inverse of fromKey(). The custom case must be decided first, as record() is null there and
// would be dereferenced.
QString NotchTab::key() const { return isCustom() ? kCustomPrefix + m_id : QString::fromLatin1(record()->key); }

QString NotchTab::title() const { return isCustom() ? m_id : QString::fromUtf8(record()->title); }

QString NotchTab::symbol() const
{
    return isCustom() ? QStringLiteral("puzzlepiece.extension") : QString::fromLatin1(record()->symbol);
}

QString NotchTab::view() const { return isCustom() ? QString() : QString::fromLatin1(record()->view); }

// Hashing the key agrees with operator==: equal tabs have the same kind, and custom ones the same
// id, hence the same key.
size_t qHash(const NotchTab& tab, size_t seed) { return qHash(tab.key(), seed); }
