#pragma once

// A permission case proves nothing as root, who reads and writes any file. Run as root, such a
// case runs itself again in a child of the test's executable as an unprivileged user (nobody, or
// HALVANE_TEST_UID), and passes only when the child passes it. Start the case with
//
//     HALVANE_AS_UNPRIVILEGED_USER();
//
// Everything before that line runs twice (in the parent and in the child), so it goes first.

#include "TestHome.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <unistd.h>

namespace Unprivileged {

inline uint uid()
{
    bool ok = false;
    const uint set = qEnvironmentVariable("HALVANE_TEST_UID").toUInt(&ok);
    return ok ? set : 65534;
}

struct Outcome {
    bool passed = false;
    QString report;
};

// Runs the current test function (and data row) in a child as the unprivileged user.
inline Outcome rerun()
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return {false, QStringLiteral("setpriv isn't installed, so this permission case can't run as another user")};
    QString function = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag())
        function += QLatin1Char(':') + QString::fromUtf8(tag);
    const QString id = QString::number(uid());
    // A child still root (setpriv kept it so, or the user asked is root) would run it again.
    if (qEnvironmentVariableIsSet("HALVANE_UNPRIVILEGED_RUN"))
        return {false, QStringLiteral("%1 runs as root even after setpriv, so this permission case proves nothing").arg(function)};
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVANE_UNPRIVILEGED_RUN"), QStringLiteral("1"));
    // The child makes its own home; it must be able to, wherever the parent's temporary folder is.
    env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QStringLiteral("/"));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, QStringList{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id, QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath()} + TestHome::selfArguments({function}));
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        return {false, QStringLiteral("the unprivileged run of %1 didn't finish: %2").arg(function, child.errorString())};
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    // A child that ran nothing (the function unknown to it) or skipped the case didn't prove it.
    if (passed && (!output.contains(QStringLiteral("Totals:")) || output.contains(QStringLiteral("SKIP   :"))))
        return {false, QStringLiteral("the unprivileged run of %1 didn't run the case:\n%2").arg(function, output)};
    return {passed, QStringLiteral("as uid %1 (%2):\n%3").arg(id, function, output)};
}

} // namespace Unprivileged

#define HALVANE_AS_UNPRIVILEGED_USER()                                   \
    do {                                                                 \
        if (::geteuid() == 0) {                                          \
            const Unprivileged::Outcome outcome = Unprivileged::rerun(); \
            QVERIFY2(outcome.passed, qPrintable(outcome.report));        \
            return;                                                      \
        }                                                                \
    } while (false)
