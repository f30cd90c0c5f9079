#pragma once

// Runs of outside programs for the install and package checks, and a way to run the installed
// app with the checkout (and so the build tree) hidden behind an empty folder.

#include <QDir>
#include <QProcess>
#include <QStringList>

#include <unistd.h>

namespace InstallRun {

struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

inline Run run(const QString& program, const QStringList& arguments, const QStringList& extraEnv = {}, int timeoutMs = 300000)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& pair : extraEnv)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QDir::tempPath());
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = "timed out";
        return result;
    }
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// unshare's arguments that run `program` in a mount namespace where the checkout and the build
// tree are empty folders. A user without the right to mount gets the namespace inside one of
// their own user namespace.
inline QStringList withoutCheckout(const QString& program, const QStringList& arguments)
{
    const QString script = QStringLiteral("mount -t tmpfs none \"$1\" && mount -t tmpfs none \"$2\" && shift 2 && exec \"$@\"");
    const QStringList privileged{QStringLiteral("--mount")};
    const QStringList unprivileged{QStringLiteral("--user"), QStringLiteral("--map-root-user"), QStringLiteral("--mount")};
    return (::geteuid() == 0 ? privileged : unprivileged)
        + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), QStringLiteral(HALVANE_BUILD_DIR),
                      QStringLiteral(HALVANE_SOURCE_DIR), program}
    + arguments;
}

inline Run runWithoutCheckout(const QString& program, const QStringList& arguments)
{
    return run(QStringLiteral("unshare"), withoutCheckout(program, arguments));
}

inline bool canHideCheckout()
{
    return runWithoutCheckout(QStringLiteral("true"), {}).status == 0;
}

} // namespace InstallRun
