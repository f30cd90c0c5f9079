/*
 * Presents the clipboard history as rows for a view, whole or narrowed to one kind, together with
 * the chips that count each kind. A change in the store runs refresh(), which takes the store's
 * items, hands those passing the filter to the synced rows and keeps the whole list in m_all. Chip
 * counts and lookups by id work on m_all, while data() reads the synced rows. Copying, removing
 * and clearing go to the store, and the rows follow through its itemsChanged signal.
 */
#include "Widgets/ClipHistoryModel.h"

#include "Platform/Keys/DesktopShortcut.h"
#include "Support/Fmt.h"
#include "Support/ModelHelpers.h"
#include "Support/VisibleText.h"
#include "Widgets/ClipText.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/HexColor.h"

#include <QDesktopServices>

namespace {

struct KindChip {
    ClipItem::Kind kind;
    ClipHistoryModel::Filter filter;
    const char* title;
};

// The order here is the order of the chips after "All". A filter without an entry gets no kind
// from kindOf(), and refresh() then shows every item, so a new kind needs its entry here too.
constexpr KindChip kindChips[] = {
    {ClipItem::Kind::Text, ClipHistoryModel::Filter::Text, "Text"},
    {ClipItem::Kind::Link, ClipHistoryModel::Filter::Link, "Links"},
    {ClipItem::Kind::Code, ClipHistoryModel::Filter::Code, "Code"},
    {ClipItem::Kind::Color, ClipHistoryModel::Filter::Color, "Colours"},
};

// Gives nothing for Filter::All, which has no entry in the table; refresh() takes that as no
// restriction.
std::optional<ClipItem::Kind> kindOf(ClipHistoryModel::Filter filter)
{
    for (const KindChip& chip : kindChips)
        if (chip.filter == filter)
            return chip.kind;
    return std::nullopt;
}

} // namespace

QString ClipHistoryModel::cycleTip() { return DesktopShortcut::cycleTip(DesktopShortcut::current()); }

QStringList ClipHistoryModel::cycleKeys() { return DesktopShortcut::cycleKeys(DesktopShortcut::current()); }

ClipHistoryModel::ClipHistoryModel(QObject* parent)
    : SyncedRows(parent)
{
    connect(&m_copied, &TransientText::textChanged, this, &ClipHistoryModel::copiedChanged);
}

void ClipHistoryModel::setStore(ClipboardStore* store)
{
    if (!ModelHelpers::relink(this, m_store, store))
        return;
    if (m_store)
        connect(m_store, &ClipboardStore::itemsChanged, this, &ClipHistoryModel::refresh);
    // Runs without a store as well, which empties the rows and the counts. It comes before
    // storeChanged, so whoever handles that signal already finds the new store's rows.
    refresh();
    emit storeChanged();
}

QList<ClipChip> ClipHistoryModel::chips() const
{
    QList<ClipChip> out{{QStringLiteral("All"), total(), m_filter == Filter::All, int(Filter::All)}};
    for (const KindChip& chip : kindChips) {
        // Counted over the whole history, not the rows shown, so choosing a filter leaves the
        // numbers alone: 3 texts and 1 link give All 4, Text 3 and Links 1 under either filter.
        const int count = int(std::count_if(m_all.begin(), m_all.end(),
                                            [&](const ClipItem& item) { return item.kind() == chip.kind; }));
        if (count > 0)
            out.append({QString::fromLatin1(chip.title), count, m_filter == chip.filter, int(chip.filter)});
    }
    return out;
}

void ClipHistoryModel::tap(int filter)
{
    const auto chosen = Filter(filter);
    // With Link set, tapping Link gives All and tapping Code gives Code; tapping All while All is
    // set changes nothing and ends below.
    const Filter next = chosen == m_filter ? Filter::All : chosen;
    if (next == m_filter)
        return;
    m_filter = next;
    // Needed for the chips too: the counts stay the same, but countsChanged is also the signal
    // that has their `on` read again.
    refresh();
}

void ClipHistoryModel::copy(const QString& id)
{
    const auto item = find(id);
    if (!item || !m_store)
        return;
    // find() returned a copy of the entry, so it stays valid even if a change in the store makes
    // refresh() replace m_all during this call.
    m_store->copy(*item);
    m_copied.show(id);
}

void ClipHistoryModel::remove(const QString& id)
{
    if (const auto item = find(id); item && m_store)
        m_store->remove(*item);
}

void ClipHistoryModel::clear()
{
    if (m_store)
        m_store->clear();
}

void ClipHistoryModel::openLink(const QString& id) const
{
    if (const auto item = find(id))
        if (const auto url = ClipText::openableLink(*item))
            QDesktopServices::openUrl(*url);
}

void ClipHistoryModel::refresh()
{
    const QList<ClipItem> all = m_store ? m_store->items() : QList<ClipItem>();
    const auto kind = kindOf(m_filter);
    QList<ClipItem> shown;
    for (const ClipItem& item : all)
        if (!kind || item.kind() == *kind)
            shown.append(item);
    // The signal comes last, so that total() and chips() already count the new list when
    // countsChanged is handled.
    sync(shown);
    m_all = all;
    emit countsChanged();
}

// Searches the whole history, so an entry the filter hides is still found by its id.
std::optional<ClipItem> ClipHistoryModel::find(const QString& id) const
{
    return ModelHelpers::findById(m_all, id);
}

QVariant ClipHistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const ClipItem& item = rows()[index.row()];
    switch (role) {
    case ItemRole:
        return QVariant::fromValue(item);
    case IdRole:
        return item.idText();
    case TextRole:
        return item.text;
    case TitleRole:
        // A link or code reads as written, left to right; words in their own direction.
        return item.kind() == ClipItem::Kind::Link || item.kind() == ClipItem::Kind::Code
            ? VisibleText::literal(ClipText::title(item.text), VisibleText::Lines::kept)
            : VisibleText::shown(ClipText::title(item.text), VisibleText::Lines::kept);
    case HostRole:
        return VisibleText::literal(ClipText::linkHost(item).value_or(QString()));
    case AppRole:
        return VisibleText::shown(item.appText());
    case AgeRole:
        return Fmt::ago(item.date);
    case CharsRole:
        return ClipText::characterCount(item.text);
    case TooltipRole:
        return VisibleText::shown(ClipText::tooltip(item.text), VisibleText::Lines::kept);
    // Narrower than IsLinkRole: "http:foo" is of kind Link but has no host, so it can't be opened.
    case LinkRole:
        return ClipText::openableLink(item).has_value();
    case SymbolRole:
        return ClipText::symbol(item.kind());
    case IsLinkRole:
        return item.kind() == ClipItem::Kind::Link;
    case IsCodeRole:
        return item.kind() == ClipItem::Kind::Code;
    case IsColorRole:
        return item.kind() == ClipItem::Kind::Color;
    // Any row can be asked for its swatch, so a text that gives no colour gets gray.
    case SwatchRole:
        return Color::fromHex(item.text).value_or(QColor(Qt::gray));
    }
    return {};
}

QHash<int, QByteArray> ClipHistoryModel::roleNames() const
{
    return {
        {ItemRole, "item"},
        {IdRole, "itemId"},
        {TextRole, "text"},
        {TitleRole, "title"},
        {HostRole, "host"},
        {AppRole, "app"},
        {AgeRole, "age"},
        {CharsRole, "chars"},
        {TooltipRole, "tooltip"},
        {LinkRole, "openable"},
        {SymbolRole, "symbol"},
        {IsLinkRole, "isLink"},
        {IsCodeRole, "isCode"},
        {IsColorRole, "isColor"},
        {SwatchRole, "swatch"},
    };
}
