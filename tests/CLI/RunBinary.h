/*
 * Starts the built executable as a child process, waits for it and hands back its exit status and
 * both output streams. The child gets this process's environment with its home and XDG folders
 * moved under the caller's folder, so runs given the same folder see each other's files.
 */
#pragma once

// Runs the built executable the way a user would, with its own temporary HOME.

#include <QProcess>
#include "TestPaths.h"
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

struct BinaryRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

inline QProcessEnvironment binaryEnvironment(const QString& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

inline BinaryRun runBinary(const QStringList& arguments, const QString& home,
                           const QProcessEnvironment& extra = {}, int timeoutMs = 30000)
{
    QProcess process;
    QProcessEnvironment env = binaryEnvironment(home);
    // The caller's values go in last and so win over the defaults.
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    process.start(TestPaths::binary(), arguments);
    BinaryRun run;
    // A program that can't be started ends here as well as one that runs too long: status -1, no
    // output.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
