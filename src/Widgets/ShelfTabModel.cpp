/*
 * Connects a shelf store and a runner of file actions to what a tab shows and triggers. Paths,
 * header and offered actions are worked out from the store's list at each read, so nothing here
 * can go stale. One signal, `changed`, covers them all, sent when either object is replaced or the
 * store's files change.
 */
#include "Widgets/ShelfTabModel.h"

#include "Actions/FileAction.h"
#include "Actions/FileActions.h"
#include "Platform/Files/FileManager.h"
#include "Support/ModelHelpers.h"
#include "Support/VisibleText.h"
#include "Widgets/ShelfStore.h"

#include <QFileInfo>

ShelfTabModel::ShelfTabModel(QObject* parent)
    : QObject(parent)
{
}

void ShelfTabModel::setStore(ShelfStore* store)
{
    if (!ModelHelpers::relink(this, m_store, store))
        return;
    if (m_store)
        connect(m_store, &ShelfStore::filesChanged, this, &ShelfTabModel::changed);
    // Sent for a null store too: the paths are then empty and the header reads "0 files".
    emit changed();
}

void ShelfTabModel::setActions(FileActions* actions)
{
    if (m_actions == actions)
        return;
    m_actions = actions;
    emit changed();
}

QStringList ShelfTabModel::paths() const
{
    QStringList out;
    if (m_store)
        for (const QUrl& url : m_store->files())
            out << url.toLocalFile();
    return out;
}

QString ShelfTabModel::header(int count)
{
    return QStringLiteral("%1 file%2 \u00B7 drag out to use").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QStringList ShelfTabModel::offered(const QStringList& paths)
{
    QStringList out;
    if (paths.isEmpty())
        return out;
    for (const FileAction::Action action : FileAction::offered(paths))
        if (action != FileAction::Action::Shelf)
            out << FileAction::raw(action);
    return out;
}

void ShelfTabModel::run(const QString& action, const QString& path)
{
    const auto chosen = FileAction::fromRaw(action);
    // Text that names no action is ignored, as is a run before the actions are set.
    if (!chosen || !m_actions)
        return;
    m_actions->start(*chosen, path.isEmpty() ? paths() : QStringList{path});
}

void ShelfTabModel::remove(const QString& path)
{
    if (m_store)
        m_store->remove(QUrl::fromLocalFile(path));
}

void ShelfTabModel::clear()
{
    if (!m_store)
        return;
    m_store->setFiles({});
    // setFiles changes only the list in memory; without the save the setting would still hold the
    // old paths.
    m_store->save();
}

void ShelfTabModel::reveal(const QString& path) const { FileManager::reveal(path); }

QString ShelfTabModel::fileName(const QString& path) const { return VisibleText::literal(QFileInfo(path).fileName()); }
QString ShelfTabModel::shownPath(const QString& path) const { return VisibleText::literal(path); }
