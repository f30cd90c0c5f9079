#pragma once

// The test process stands in for the running app: the pid file and app-path name it, so
// `brask` sees a running Halvane, and the test's own stores answer the events it drops.

#include "Support/AtomicFile.h"
#include "TestPaths.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

namespace RunningAppFixture {

inline void pretendRunning()
{
    Paths::ensureDirectories();
    AtomicFile::write(Paths::pidFile(), QByteArray::number(qint64(::getpid())));
    AtomicFile::write(Paths::appPathFile(), Paths::executablePath().toUtf8());
}

inline void pretendStopped() { QFile::remove(Paths::pidFile()); }

struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Runs `brask words…` while this process's event loop keeps going, so its stores can answer.
inline Run brask(const QStringList& words, int timeoutMs = 20000)
{
    QProcess process;
    process.setProgram(TestPaths::binary());
    process.setArguments(QStringList{QStringLiteral("brask")} + words);
    QSignalSpy finished(&process, &QProcess::finished);
    process.start();
    if (!finished.wait(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// The events waiting in the spool, oldest first.
inline QStringList spool()
{
    return QDir(Paths::events()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
}

} // namespace RunningAppFixture
