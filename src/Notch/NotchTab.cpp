#include "Notch/NotchTab.h"

#include <QHash>

namespace {

struct BuiltIn {
    NotchTab::Kind kind;
    const char* key;
    const char* title;
    const char* symbol;
};

constexpr BuiltIn kBuiltIns[] = {
    {NotchTab::Kind::Agents, "agents", "Agents", "terminal"},
    {NotchTab::Kind::Usage, "usage", "AI Usage", "gauge.with.dots.needle.33percent"},
    {NotchTab::Kind::Clipboard, "clipboard", "Clipboard", "doc.on.clipboard"},
    {NotchTab::Kind::Later, "later", "Later", "bookmark"},
    {NotchTab::Kind::Reminders, "reminders", "Reminders", "checklist"},
    {NotchTab::Kind::Media, "media", "Now Playing", "music.note"},
    {NotchTab::Kind::Shelf, "shelf", "Shelf", "tray"},
    {NotchTab::Kind::Screenshots, "screenshots", "Screenshots", "camera.viewfinder"},
    {NotchTab::Kind::Tools, "tools", "Quick Tools", "wrench.and.screwdriver"},
    {NotchTab::Kind::Focus, "focus", "Focus", "timer"},
    {NotchTab::Kind::Today, "today", "Today", "calendar"},
    {NotchTab::Kind::System, "system", "System", "cpu"},
};

const QLatin1String kCustomPrefix("custom:");

const BuiltIn& row(NotchTab::Kind kind) { return kBuiltIns[static_cast<int>(kind)]; }

} // namespace

const QList<NotchTab>& NotchTab::builtIns()
{
    static const QList<NotchTab> tabs = [] {
        QList<NotchTab> list;
        for (const auto& b : kBuiltIns)
            list << NotchTab(b.kind);
        return list;
    }();
    return tabs;
}

std::optional<NotchTab> NotchTab::fromKey(const QString& key)
{
    if (key.startsWith(kCustomPrefix))
        return custom(key.mid(kCustomPrefix.size()));
    for (const auto& b : kBuiltIns)
        if (key == QLatin1String(b.key))
            return NotchTab(b.kind);
    return std::nullopt;
}

QString NotchTab::key() const { return isCustom() ? kCustomPrefix + m_id : QString::fromLatin1(row(m_kind).key); }

QString NotchTab::title() const { return isCustom() ? m_id : QString::fromLatin1(row(m_kind).title); }

QString NotchTab::symbol() const
{
    return isCustom() ? QStringLiteral("puzzlepiece.extension") : QString::fromLatin1(row(m_kind).symbol);
}

size_t qHash(const NotchTab& tab, size_t seed) { return qHash(tab.key(), seed); }
