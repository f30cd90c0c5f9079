/*
 * Turns the store's saved items into the rows and chips a view shows, and sends the view's actions
 * back to the store. The draft, the tag filter and the kind filter together pick the rows: a
 * change to one of them, or to the store's items, ends in refresh, which filters anew, syncs the
 * rows and emits shownChanged. Actions on one row look its item up by id in the store first, so an
 * id that is gone does nothing. The model works without a store too, as an empty list.
 */
#include "Widgets/LaterTabModel.h"

#include "Support/Defaults.h"
#include "Support/Fmt.h"
#include "Support/ModelHelpers.h"
#include "Support/VisibleText.h"
#include "Support/Settings/LaterSettings.h"
#include "Widgets/LaterStore.h"
#include "Widgets/LaterText.h"

#include <QFutureWatcher>

LaterTabModel::LaterTabModel(QObject* parent)
    : SyncedRows(parent)
{
    connect(&m_status, &TransientText::textChanged, this, &LaterTabModel::statusChanged);
}

void LaterTabModel::setStore(LaterStore* store)
{
    if (!ModelHelpers::relink(this, m_store, store))
        return;
    // This follower hangs on the old store's settings, so its handle is kept and cut here; left in
    // place, a change there would still emit closeTabsChanged.
    disconnect(m_closeTabsFollowed);
    if (m_store) {
        m_closeTabsFollowed = m_store->defaults().follow(Settings::laterCloseTabs, this, [this] { emit closeTabsChanged(); });
        connect(m_store, &LaterStore::itemsChanged, this, &LaterTabModel::storeItemsChanged);
        connect(m_store, &LaterStore::keyHeldChanged, this, &LaterTabModel::keyHeldChanged);
        // A save that failed, or a file kept aside, is said in the status line, whatever edit saved.
        connect(m_store, &LaterStore::notice, this, [this](const QString& sentence) {
            m_noticed = true;
            m_status.show(sentence);
        });
    }
    // Tags and rows are reloaded before storeChanged, so its listeners already read the new
    // store's data. A null store leaves no tags and no rows.
    storeItemsChanged();
    emit storeChanged();
    // closeTabs and keyHeld are read through the store, so swapping it can change both without a
    // signal from either store.
    emit closeTabsChanged();
    emit keyHeldChanged();
}

void LaterTabModel::setDraft(const QString& draft)
{
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit draftChanged();
    refresh();
}

void LaterTabModel::storeItemsChanged()
{
    const QStringList tags = m_store ? m_store->tags() : QStringList();
    // The chips are announced only when the set of tags differs; the rows are refreshed either
    // way, since the items may have changed under the same tags.
    if (tags != m_tags) {
        m_tags = tags;
        emit chipsChanged();
    }
    refresh();
}

QList<LaterChip> LaterTabModel::chips() const
{
    // The order is shared with tapChip: 0 is "All", 1 and 2 are the kinds, and tag i sits at 3 +
    // i. An unset filter equals no value, so with neither set only "All" is lit.
    QList<LaterChip> out{
        {QStringLiteral("All"), !m_tag && !m_kind, false, {}},
        {QStringLiteral("Links"), m_kind == LaterItem::Kind::Link, true, QColor(0x0A, 0x84, 0xFF)},
        {QStringLiteral("Notes"), m_kind == LaterItem::Kind::Note, true, QColor(0xFF, 0xD6, 0x0A)},
    };
    for (const QString& tag : m_tags)
        out.append({u'#' + tag, m_tag == tag, false, {}});
    return out;
}

void LaterTabModel::tapChip(int index)
{
    const QStringList& all = m_tags;
    if (index == 0) {
        m_tag.reset();
        m_kind.reset();
    } else if (index == 1 || index == 2) {
        const auto kind = index == 1 ? LaterItem::Kind::Link : LaterItem::Kind::Note;
        // Tapping the lit kind clears it, which lights "All" again, as the tag filter is cleared
        // as well.
        m_kind = m_kind == kind ? std::nullopt : std::optional(kind);
        m_tag.reset();
    } else if (index - 3 < all.size()) {
        // Tags start after the three fixed chips: with tags a and b, index 4 gives all[1], which
        // is b. An index past the last tag changes nothing and emits nothing.
        const QString& tag = all[index - 3];
        m_tag = m_tag == tag ? std::nullopt : std::optional(tag);
        m_kind.reset();
    } else {
        return;
    }
    emit chipsChanged();
    refresh();
}

bool LaterTabModel::storeEmpty() const { return !m_store || m_store->items().isEmpty(); }

int LaterTabModel::shownLinks() const
{
    // Counts the filtered rows, the same ones openLinks goes through, not the whole store.
    return int(std::count_if(rows().begin(), rows().end(),
                             [](const LaterItem& item) { return item.kind == LaterItem::Kind::Link; }));
}

// Gives a sentence whenever no row is shown, even when the store holds nothing; storeEmpty tells
// those two cases apart.
QString LaterTabModel::noMatch() const { return rowCount() > 0 ? QString() : LaterText::noMatch(m_draft); }

bool LaterTabModel::canCapture() const { return m_store && m_store->canCaptureTabs(); }

bool LaterTabModel::closeTabs() const { return m_store && m_store->defaults().get(Settings::laterCloseTabs); }

void LaterTabModel::setCloseTabs(bool on)
{
    // Emits nothing itself: closeTabsChanged comes from the follower set up in setStore.
    if (m_store)
        m_store->defaults().set(Settings::laterCloseTabs, on);
}

bool LaterTabModel::save()
{
    if (!m_store)
        return false;
    // Reset before add, because a notice the store sends while adding sets the flag again, and it
    // is read further down.
    m_noticed = false;
    const auto item = m_store->add(m_draft, QStringLiteral("typed"));
    if (!item)
        return false;
    // Clearing the draft also lifts the search, so the list is no longer narrowed by the text just
    // saved.
    setDraft({});
    // The store's own sentence stays: "Saved" is said only of a save that it has nothing to add to.
    if (!m_noticed)
        m_status.show(LaterText::saved(*item));
    return true;
}

void LaterTabModel::capture(bool allTabs)
{
    if (!m_store)
        return;
    // One watcher per capture, owned by the model: if the model goes first, the watcher goes with
    // it and the callback never touches a dead object.
    auto* watcher = new QFutureWatcher<LaterStore::Capture>(this);
    connect(watcher, &QFutureWatcher<LaterStore::Capture>::finished, this, [this, watcher] {
        m_status.show(LaterText::captured(watcher->result()));
        watcher->deleteLater();
    });
    // Set after the connect, so that a future which is already finished still reaches the
    // callback.
    watcher->setFuture(m_store->captureFromBrowser(allTabs));
}

void LaterTabModel::tapRow(const QString& id)
{
    const auto item = find(id);
    if (!item)
        return;
    if (item->kind == LaterItem::Kind::Link) {
        m_store->open(*item);
        return;
    }
    // Only one id is held, so expanding a second note collapses the first; tapping the same note
    // again leaves the id empty.
    m_expanded = m_expanded == id ? QString() : id;
    emit expandedChanged();
}

void LaterTabModel::openLinks() const
{
    if (!m_store)
        return;
    for (const LaterItem& item : rows())
        if (item.kind == LaterItem::Kind::Link)
            m_store->open(item);
}

void LaterTabModel::togglePin(const QString& id)
{
    if (const auto item = find(id))
        m_store->togglePin(*item);
}

void LaterTabModel::remove(const QString& id)
{
    if (const auto item = find(id))
        m_store->remove(*item);
}

void LaterTabModel::open(const QString& id) const
{
    if (const auto item = find(id))
        m_store->open(*item);
}

void LaterTabModel::copy(const QString& id) const
{
    if (const auto item = find(id))
        m_store->copy(*item);
}

void LaterTabModel::refresh()
{
    sync(m_store ? m_store->filtered(m_tag, m_kind, m_draft) : QList<LaterItem>());
    // Emitted even if the rows came out the same, since storeEmpty, noMatch and the counts all
    // hang on this signal.
    emit shownChanged();
}

std::optional<LaterItem> LaterTabModel::find(const QString& id) const
{
    // An empty result also covers having no store, which is why callers may use m_store once an
    // item is found. The search covers all items, including those the filters hide.
    if (!m_store)
        return std::nullopt;
    return ModelHelpers::findById(m_store->items(), id);
}

QVariant LaterTabModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LaterItem& item = rows()[index.row()];
    switch (role) {
    case ItemRole:
        return QVariant::fromValue(item);
    case IdRole:
        return item.idText();
    case TitleRole:
        return VisibleText::shown(item.title);
    case PinnedRole:
        return item.pinned;
    case TagsRole:
        return VisibleText::shown(item.tags);
    case AgeRole:
        return QStringLiteral("\u00B7 ") + Fmt::ago(item.created);
    case LeadRole: // a link's host, or the words of a note
        return item.host() ? VisibleText::literal(LaterText::lead(item)) : VisibleText::shown(LaterText::lead(item));
    case LetterRole:
        return LaterText::letter(item);
    case TileRole:
        return LaterText::color(item.host().value_or(QStringLiteral("?")));
    case IsLinkRole:
        return item.kind == LaterItem::Kind::Link;
    case TextRole:
        return VisibleText::shown(item.textText(), VisibleText::Lines::kept);
    case HelpRole:
        return item.url ? VisibleText::literal(*item.url) : VisibleText::shown(item.text.value_or(item.title), VisibleText::Lines::kept);
    }
    return {};
}

QHash<int, QByteArray> LaterTabModel::roleNames() const
{
    return {
        {ItemRole, "item"},
        {IdRole, "itemId"},
        {TitleRole, "title"},
        {PinnedRole, "pinned"},
        {TagsRole, "tags"},
        {AgeRole, "age"},
        {LeadRole, "lead"},
        {LetterRole, "letter"},
        {TileRole, "tile"},
        {IsLinkRole, "isLink"},
        {TextRole, "text"},
        {HelpRole, "help"},
    };
}
