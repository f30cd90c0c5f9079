#include "Widgets/CalendarFiles.h"

#include "Support/Log.h"

#include <QFile>
#include <QFileInfo>

namespace CalendarFiles {

std::optional<QByteArray> readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    return f.readAll();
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
