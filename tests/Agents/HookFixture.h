#pragma once

// Running the installed hook script the way the agents do, with this test process standing in
// for the running application (its pid in app.pid, its executable in app-path).

#include "Agents/Hooks/HookScript.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace HookFixture {

struct Run {
    int status = -1;
    QByteArray out;
};

// This process is "the application".
inline void pretendRunning()
{
    Paths::ensureDirectories();
    HookScript::install();
    AtomicFile::write(Paths::pidFile(), QByteArray::number(::getpid()));
    AtomicFile::write(Paths::appPathFile(), Paths::executablePath().toUtf8());
}

inline QProcessEnvironment environment(const QMap<QString, QString>& extra = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"__CFBundleIdentifier", "WINDOWID", "TERM_PROGRAM"})
        env.remove(QLatin1String(name));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        env.insert(it.key(), it.value());
    return env;
}

// Starts the script with `arguments` and `input` on standard input (closed after it).
inline void start(QProcess& process, const QStringList& arguments, const QByteArray& input,
                  const QMap<QString, QString>& env = {})
{
    process.setProcessEnvironment(environment(env));
    process.start(Paths::hook(), arguments);
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    process.write(input);
    process.closeWriteChannel();
}

// Runs the script to its end; a run that would wait for an answer fails the test.
inline Run run(const QStringList& arguments, const QByteArray& input = {}, const QMap<QString, QString>& env = {})
{
    QProcess process;
    start(process, arguments, input, env);
    Run result;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    return result;
}

inline QStringList events()
{
    return QDir(Paths::events()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace HookFixture
