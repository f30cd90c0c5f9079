/*
 * Lists the scripts of a folder and starts one by name. Both paths share executableFile() as the
 * test of what counts as a script, and run() repeats the check through runnable(), because the
 * folder may have changed since it was listed.
 */
#include "Platform/Apps/ShortcutScripts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace ShortcutScripts {

namespace {

bool executableFile(const QFileInfo& info)
{
    // Symbolic links count by what they point at, as the shell would run them.
    return info.isFile() && info.isExecutable();
}

} // namespace

QStringList list(const QString& folder)
{
    QStringList names;
    const QDir dir(folder);
    if (!dir.exists())
        return names;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort)) {
        if (info.fileName().startsWith(QLatin1Char('.')) || !executableFile(info))
            continue;
        names << info.fileName();
    }
    std::sort(names.begin(), names.end()); // plain code-unit order: case-sensitive
    return names;
}

bool runnable(const QString& folder, const QString& name)
{
    // A slash or ".." could lead out of the folder, and a null character would cut the path short
    // in system calls. Hidden names pass, although list() leaves them out.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0)))
        return false;
    return executableFile(QFileInfo(folder + QLatin1Char('/') + name));
}

bool run(const QString& folder, const QString& name)
{
    if (!runnable(folder, name))
        return false;
    QProcess process;
    process.setProgram(folder + QLatin1Char('/') + name);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec, so only async-signal-safe calls such as setpgid
    // belong here.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    return process.startDetached();
}

} // namespace ShortcutScripts
