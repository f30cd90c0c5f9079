/*
 * Derives what the clip-cycle overlay shows from two inputs, the clipboard store and the cycle's
 * index. Nothing derived is cached: each getter works from the current history, and a change of
 * either input emits changed(), which makes bindings read them all again. The getters share
 * selected(), so the cards, preview, position and source agree on the entry.
 */
#include "Widgets/ClipCycleCards.h"

#include "Support/ModelHelpers.h"
#include "Support/VisibleText.h"
#include "Widgets/ClipText.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/HexColor.h"

ClipCycleCards::ClipCycleCards(QObject* parent)
    : QObject(parent)
{
}

void ClipCycleCards::setStore(ClipboardStore* store)
{
    // A false result ends the call before anything is connected or signalled.
    if (!ModelHelpers::relink(this, m_store, store))
        return;
    if (m_store)
        connect(m_store, &ClipboardStore::itemsChanged, this, &ClipCycleCards::changed);
    emit storeChanged();
    // Also sent when the store becomes null, so that views drop the old history.
    emit changed();
}

void ClipCycleCards::setCycle(const QVariant& cycle)
{
    if (m_cycle == cycle)
        return;
    m_cycle = cycle;
    emit changed();
}

const QList<ClipItem>& ClipCycleCards::items() const
{
    // Static, so that a reference can be returned even without a store.
    static const QList<ClipItem> none;
    return m_store ? m_store->items() : none;
}

int ClipCycleCards::selected() const
{
    // An unset or null cycle is passed on as no index, which is not the same as index 0. The
    // getters use the result as a list index without a further check, so it must lie within a
    // non-empty history.
    std::optional<int> cycle;
    if (m_cycle.isValid() && !m_cycle.isNull())
        cycle = m_cycle.toInt();
    return ClipText::selected(cycle, int(items().size()));
}

bool ClipCycleCards::empty() const { return items().isEmpty(); }

CycleCard ClipCycleCards::card(const ClipItem& item, int index, bool selected)
{
    const ClipItem::Kind kind = item.kind();
    // The swatch falls back to grey when the text isn't a hex colour, so it means something only
    // along with the colour flag.
    return {item.idText(), index + 1, selected, VisibleText::shown(ClipText::cardText(item.text), VisibleText::Lines::kept), ClipText::symbol(kind),
            kind == ClipItem::Kind::Code, kind == ClipItem::Kind::Color,
            Color::fromHex(item.text).value_or(QColor(Qt::gray))};
}

QList<CycleCard> ClipCycleCards::cards() const
{
    const QList<ClipItem>& all = items();
    const int s = selected();
    const ClipText::Window window = ClipText::window(int(all.size()), s);
    QList<CycleCard> out;
    // Both ends of the window are inclusive.
    for (int i = window.first; i <= window.last; ++i)
        out.append(card(all[i], i, i == s));
    return out;
}

CycleCard ClipCycleCards::preview() const
{
    const QList<ClipItem>& all = items();
    // This test must come before the list is indexed, as an empty history has no entry to select.
    if (all.isEmpty())
        return {};
    const int s = selected();
    return card(all[s], s, true);
}

QString ClipCycleCards::previewText() const
{
    const QList<ClipItem>& all = items();
    return all.isEmpty() ? QString() : VisibleText::shown(all[selected()].text, VisibleText::Lines::kept);
}

QString ClipCycleCards::position() const
{
    const QList<ClipItem>& all = items();
    return all.isEmpty() ? QString() : ClipText::position(selected(), int(all.size()));
}

QString ClipCycleCards::source() const
{
    const QList<ClipItem>& all = items();
    return all.isEmpty() ? QString() : VisibleText::shown(ClipText::source(all[selected()]));
}
