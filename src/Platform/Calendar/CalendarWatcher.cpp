#include "Platform/Calendar/CalendarWatcher.h"

#include "Platform/Calendar/Calendars.h"
#include "Support/Paths.h"

#include <QDir>

CalendarWatcher::CalendarWatcher(QString root, int debounceMs, QObject* parent)
    : QObject(parent)
    , m_root(std::move(root))
{
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(debounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &CalendarWatcher::changed);
    connect(&m_watcher, &PathWatcher::directoryChanged, this, &CalendarWatcher::onChange);
    connect(&m_watcher, &PathWatcher::fileChanged, this, &CalendarWatcher::onChange);
    // A folder that isn't there can't be watched: made now, a sync tool's first files count.
    Paths::makePrivateFolder(m_root);
    rewatch();
}

void CalendarWatcher::rewatch()
{
    QStringList wanted;
    if (QDir(m_root).exists()) {
        wanted << m_root;
        for (const Calendars::Collection& c : Calendars::collections(m_root))
            wanted << c.path;
    }
    const QStringList watched = m_watcher.directories();
    for (const QString& dir : watched)
        if (!wanted.contains(dir))
            m_watcher.removePath(dir);
    for (const QString& dir : wanted)
        if (!watched.contains(dir))
            m_watcher.addPath(dir);
}

void CalendarWatcher::onChange()
{
    rewatch(); // a new collection folder is watched from now on
    m_debounce.start();
}
