/*
 * Keeps a list of file URLs in memory and mirrors it to a setting as local paths. `add` and
 * `remove` pass an edited copy to `setFiles`, which signals only a real difference, and then call
 * `save`. Changes to the setting come back through `load`, which stops when the stored paths equal
 * those held, so a list just saved isn't rebuilt.
 */
#include "Widgets/ShelfStore.h"

#include "Support/Defaults.h"
#include "Support/Settings/ShelfSettings.h"

#include <QFileInfo>

ShelfStore::ShelfStore(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
}

void ShelfStore::setFiles(QList<QUrl> files)
{
    if (files == m_files)
        return;
    m_files = std::move(files);
    emit filesChanged();
}

void ShelfStore::start()
{
    // The list as this store or any other writer left it.
    m_defaults.follow(Settings::shelfFiles, this, [this] { load(); });
    load();
}

void ShelfStore::load()
{
    const QStringList stored = m_defaults.get(Settings::shelfFiles);
    if (stored == paths())
        return;
    QList<QUrl> files;
    for (const QString& path : stored) {
        // A path that names nothing now (deleted, unmounted) is dropped silently.
        if (!path.isEmpty() && QFileInfo::exists(path))
            files << QUrl::fromLocalFile(path);
    }
    setFiles(std::move(files));
}

QStringList ShelfStore::paths() const
{
    QStringList paths;
    for (const QUrl& url : m_files)
        paths << url.toLocalFile();
    return paths;
}

void ShelfStore::add(const QList<QUrl>& urls)
{
    QList<QUrl> files = m_files;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && !files.contains(url))
            files << url;
    setFiles(std::move(files));
    save();
}

void ShelfStore::remove(const QUrl& url)
{
    // Edits a copy, because setFiles compares it with m_files to decide whether to signal.
    QList<QUrl> files = m_files;
    files.removeAll(url);
    setFiles(std::move(files));
    save();
}

void ShelfStore::save() { m_defaults.set(Settings::shelfFiles, paths()); }
