#pragma once

// A file to shelve in a test's own folder: made (one byte) the first time it is named.

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

inline QUrl shelfFile(const QTemporaryDir& dir, const QString& name)
{
    QFile f(dir.filePath(name));
    if (!f.exists() && f.open(QIODevice::WriteOnly))
        f.write("x");
    return QUrl::fromLocalFile(dir.filePath(name));
}
