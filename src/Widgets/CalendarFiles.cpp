/*
 * Holds the parts of the parallel calendar reading that don't depend on the parsed type: the
 * size-limited read, the thread pool and the log line.
 */
#include "Widgets/CalendarFiles.h"

#include "Support/AtomicFileRead.h"
#include "Support/Log.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace CalendarFiles {

std::optional<QByteArray> readFile(const QString& path)
{
    auto bytes = AtomicFile::read(path, MaxItemBytes);
    // Only an oversized file is logged here; other failed reads return nothing silently. Keep this
    // test directly after the read, before another call can change errno.
    if (!bytes && errno == EFBIG)
        Log::limited(QStringLiteral("calendar-size"),
                     QStringLiteral("skipped calendar file %1: it is larger than %2 MB, far more than one event or reminder holds")
                         .arg(path)
                         .arg(MaxItemBytes / (1024 * 1024)));
    return bytes;
}

QThreadPool* parsePool()
{
    static QThreadPool pool;
    return &pool;
}

void logUnreadable(const QString& path)
{
    Log::limited(QStringLiteral("calendar-read"),
                 QStringLiteral("skipped unreadable calendar file %1").arg(QFileInfo(path).fileName()));
}

} // namespace CalendarFiles
