#pragma once

// Running the installed hook script the way the agents do, with this test process standing in
// for the running application (its pid in app.pid, its executable in app-path).

#include "Agents/Hooks/HookScript.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"
#include "TestHome.h"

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

// Runs `program arguments…` from Node as Node-based agents run their hooks, with `input` on its
// standard input, which Node makes a Unix socket; the child's output and exit code pass through.
inline void startFromNode(QProcess& process, const QString& program, const QStringList& arguments,
                          const QByteArray& input, const QMap<QString, QString>& env = {})
{
    static const QString driver = [] {
        const QString path = TestHome::path() + QStringLiteral("/node-spawn.mjs");
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"JS(import { spawn } from "node:child_process";
const [program, ...args] = process.argv.slice(2);
const chunks = [];
for await (const chunk of process.stdin) chunks.push(chunk);
const child = spawn(program, args, { stdio: ["pipe", "pipe", "inherit"] });
child.stdin.on("error", () => {});
child.stdin.end(Buffer.concat(chunks));
child.stdout.pipe(process.stdout);
child.on("close", (code) => process.exit(code ?? 128));
)JS");
        return path;
    }();
    process.setProcessEnvironment(environment(env));
    process.start(QStringLiteral("node"), QStringList{driver, program} + arguments);
    QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    process.write(input);
    process.closeWriteChannel();
}

inline QStringList events()
{
    return QDir(Paths::events()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace HookFixture
