/*
 * Writes prefixed UTF-8 lines to standard error, flushing each one. The two filtered forms keep
 * their state per key for the process's life, each under its own mutex, and release it before
 * writing.
 */
#include "Support/Log.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <cstdio>

namespace Log {

void line(const QString& text)
{
    const QByteArray bytes = QStringLiteral("Halvane: %1\n").arg(text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void limited(const QString& key, const QString& text, int perMinute)
{
    struct Window {
        qint64 start = 0;
        int count = 0;
    };
    static QMutex mutex;
    static QHash<QString, Window> windows;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        QMutexLocker lock(&mutex);
        Window& w = windows[key];
        if (now - w.start >= 60'000) {
            w.start = now;
            w.count = 0;
        }
        // With perMinute 5 the sixth call in a window is dropped; the first call 60 seconds or
        // more after start opens a new one.
        if (++w.count > perMinute)
            return;
    }
    line(text);
}

void once(const QString& key, const QString& text)
{
    static QMutex mutex;
    static QSet<QString> said;
    {
        QMutexLocker lock(&mutex);
        if (said.contains(key))
            return;
        said.insert(key);
    }
    line(text);
}

} // namespace Log
