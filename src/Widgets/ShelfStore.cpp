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
    QList<QUrl> files;
    for (const QString& path : m_defaults.get(Settings::shelfFiles)) {
        // A path that names nothing now (deleted, unmounted) is dropped silently.
        if (!path.isEmpty() && QFileInfo::exists(path))
            files << QUrl::fromLocalFile(path);
    }
    setFiles(std::move(files));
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
    QList<QUrl> files = m_files;
    files.removeAll(url);
    setFiles(std::move(files));
    save();
}

void ShelfStore::save()
{
    QStringList paths;
    for (const QUrl& url : m_files)
        paths << url.toLocalFile();
    m_defaults.set(Settings::shelfFiles, paths);
}
