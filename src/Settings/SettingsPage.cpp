/*
 * Answers every lookup about the settings pages and their sidebar groups from two constant tables.
 * Texts are read with the enum value as the row's position, while raw values are turned back into
 * enums by scanning the rows. A search query goes through normalise and then matches, which looks
 * for it in a page's title and keywords.
 */
#include "Settings/SettingsPage.h"

namespace SettingsPage {

namespace {

// The rows of pageTable must stand in the order of the Page enum, since the accessors find them by
// position. A page added in only one of the two places would show another page's texts or read
// past the end.
struct PageRow {
    Page page;
    const char* raw;
    const char* title;
    const char* symbol;
    const char* subtitle;
    const char* keywords;
};

// The keyword lists are lower case, one space apart; the subtitle is shown, never searched.
const PageRow pageTable[] = {
    {Page::general, "general", "General", "gearshape", "Startup, shortcuts and what shows beside the notch.",
     "login startup shortcut hotkey keyboard now playing music"},
    {Page::tabs, "tabs", "Tabs & Widgets", "square.grid.2x2",
     "Choose and order the tabs in the notch, and manage custom widgets.",
     "widgets hide show order reorder custom skill remove edit agent"},
    {Page::agents, "agents", "Agents", "terminal",
     "Connect your coding agents and choose how the notch gets your attention.",
     "claude codex opencode hooks approval permission allow deny cmux orca terminal sound peek"},
    {Page::usage, "usage", "AI Usage", "gauge.with.dots.needle.67percent",
     "Where the AI Usage tab gets your Claude Code and Codex limits.", "limits tokens plan quota weekly 5-hour"},
    {Page::clipboard, "clipboard", "Clipboard", "doc.on.clipboard",
     "Clipboard history, Super+Shift+V cycling and pasting.", "paste history accessibility flycut cycle"},
    {Page::later, "later", "Later & Reminders", "bookmark", "Links and notes parked for later, and your reminders.",
     "bookmark tabs browser chrome reminders tasks todo"},
    {Page::about, "about", "About", "info.circle", "Version, updates, feedback and where Halvane keeps its files.",
     "version files folder quit skill brask update feedback bug report"},
};

// The order of `pages` is the order within the group. Together the four rows hold each of the
// seven pages once.
struct GroupRow {
    Group group;
    const char* raw;
    QList<Page> pages;
};

const QList<GroupRow>& groupTable()
{
    // Built on the first call and kept for the rest of the run, so the reference handed out stays
    // valid.
    static const QList<GroupRow> table = {
        {Group::general, "General", {Page::general, Page::tabs}},
        {Group::agents, "Agents", {Page::agents, Page::usage}},
        {Group::tools, "Tools", {Page::clipboard, Page::later}},
        {Group::app, "App", {Page::about}},
    };
    return table;
}

// Page::usage has the value 3, for example, and so gets the fourth row. The cast isn't
// range-checked.
const PageRow& pageRow(Page page) { return pageTable[static_cast<int>(page)]; }

// Composing makes an accented letter stored as one character equal to the same letter stored as
// base and accent.
QString folded(const QString& text) { return text.toLower().normalized(QString::NormalizationForm_C); }

} // namespace

const QList<Page>& all()
{
    static const QList<Page> pages = [] {
        QList<Page> list;
        for (const PageRow& entry : pageTable)
            list.append(entry.page);
        return list;
    }();
    return pages;
}

QString raw(Page page) { return QString::fromLatin1(pageRow(page).raw); }

// An exact comparison: "Tabs" or " tabs" gives nullopt, and the caller chooses what to show
// instead.
std::optional<Page> fromRaw(QStringView raw)
{
    for (const PageRow& entry : pageTable)
        if (raw == QLatin1StringView(entry.raw))
            return entry.page;
    return std::nullopt;
}

QString title(Page page) { return QString::fromUtf8(pageRow(page).title); }
QString symbol(Page page) { return QString::fromUtf8(pageRow(page).symbol); }
QString subtitle(Page page) { return QString::fromUtf8(pageRow(page).subtitle); }
QString keywords(Page page) { return QString::fromUtf8(pageRow(page).keywords); }

const QList<Group>& groups()
{
    static const QList<Group> list = [] {
        QList<Group> result;
        for (const GroupRow& entry : groupTable())
            result.append(entry.group);
        return result;
    }();
    return list;
}

// Also a lookup by position, so groupTable must keep the order of the Group enum.
QString raw(Group group) { return QString::fromLatin1(groupTable().at(static_cast<int>(group)).raw); }

std::optional<Group> groupFromRaw(QStringView raw)
{
    for (const GroupRow& entry : groupTable())
        if (raw == QLatin1StringView(entry.raw))
            return entry.group;
    return std::nullopt;
}

QList<Page> pages(Group group) { return groupTable().at(static_cast<int>(group)).pages; }

QString normalise(const QString& query) { return query.trimmed().toLower(); }

// An empty query hits every page. "tabs" hits Tabs & Widgets by its title and Later & Reminders by
// a keyword.
bool matches(Page page, const QString& normalisedQuery)
{
    if (normalisedQuery.isEmpty())
        return true;
    const QString text = folded(title(page) + QLatin1Char(' ') + keywords(page));
    // Only composed here, not lowered again: a query that skipped normalise, such as "Tabs", would
    // find nothing.
    return text.contains(normalisedQuery.normalized(QString::NormalizationForm_C));
}

} // namespace SettingsPage
