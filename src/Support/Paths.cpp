#include "Support/Paths.h"

#include "Support/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <array>
#include <cerrno>
#include <climits>
#include <optional>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Paths {

namespace {

QString join(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

QString ownPid() { return QString::number(::getpid()); }

// A read that fails counts as "different". Plain calls, and no more than one byte past what is
// expected: the app checks its pid file this way every few seconds.
bool fileHoldsExactly(const QString& path, const QByteArray& expected)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    QByteArray bytes(expected.size() + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0)
                got = -1;
            break;
        }
        got += n;
    }
    ::close(fd);
    return got == expected.size() && QByteArrayView(bytes.constData(), got) == expected;
}

bool envPresent(const char* name) { return qEnvironmentVariableIsSet(name); }

// The folders CLAUDE_CONFIG_DIR names: its comma-separated pieces, trimmed of spaces and tabs,
// empty ones dropped.
QStringList configuredClaudeDirs()
{
    QStringList folders;
    const QString configured = qEnvironmentVariable("CLAUDE_CONFIG_DIR");
    for (const QString& piece : configured.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString trimmed = piece;
        while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t'))
            trimmed.remove(0, 1);
        while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t'))
            trimmed.chop(1);
        if (!trimmed.isEmpty())
            folders << trimmed;
    }
    return folders;
}

void makeFolder(const QString& path) { makePrivateFolder(path); }

// The first entry of a folder's tree that belongs to someone else, found while the tree is made
// unwritable to others; nftw has no room for a context of its own.
struct Walk {
    uid_t user = 0;
    QByteArray foreign;
    uid_t foreignOwner = 0;
};
thread_local Walk* walk = nullptr;

int visit(const char* path, const struct stat* st, int type, struct FTW*)
{
    if (type == FTW_NS)
        return 0;
    if (st->st_uid != walk->user) {
        walk->foreign = path;
        walk->foreignOwner = st->st_uid;
        return 1;
    }
    // A link's own bits mean nothing; its target is judged where it stands, if in the tree.
    if (type != FTW_SL && type != FTW_SLN && (st->st_mode & (S_IWGRP | S_IWOTH)))
        ::chmod(path, st->st_mode & 07777 & ~(S_IWGRP | S_IWOTH));
    return 0;
}

// Takes write access for others away from everything under `folder` (the folder itself is
// given `rootMode` when set); the refusal when something there isn't the user's.
std::optional<QString> secureTree(const QString& folder, std::optional<mode_t> rootMode)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st { };
    // The folder itself may be a link the user made (to another disk); what is in it is judged
    // without following links.
    if (::stat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    Walk found;
    found.user = ::geteuid();
    if (st.st_uid != found.user) {
        found.foreign = name;
        found.foreignOwner = st.st_uid;
    } else {
        if (rootMode && (st.st_mode & 07777) != *rootMode)
            ::chmod(name.constData(), *rootMode);
        char real[PATH_MAX];
        if (!::realpath(name.constData(), real))
            return std::nullopt;
        walk = &found;
        ::nftw(real, visit, 32, FTW_PHYS);
        walk = nullptr;
    }
    if (found.foreign.isEmpty())
        return std::nullopt;
    return QStringLiteral("%1 belongs to %2, not to you, so Halvane won't use it: remove it or make it yours (chown), then start again")
        .arg(QFile::decodeName(found.foreign), ownerName(found.foreignOwner));
}

void writePid() { AtomicFile::write(pidFile(), ownPid().toUtf8()); }

} // namespace

const QString& home()
{
    static const QString value = QDir::homePath();
    return value;
}

#define HALVANE_STORED_PATH(name, expr)    \
    const QString& name()                  \
    {                                      \
        static const QString value = expr; \
        return value;                      \
    }

HALVANE_STORED_PATH(root, join(home(), QStringLiteral(".halvane")))
HALVANE_STORED_PATH(events, join(root(), QStringLiteral("events")))
HALVANE_STORED_PATH(bin, join(root(), QStringLiteral("bin")))
HALVANE_STORED_PATH(hook, join(bin(), QStringLiteral("brask-hook")))
HALVANE_STORED_PATH(widgets, join(root(), QStringLiteral("widgets")))
HALVANE_STORED_PATH(widgetState, join(root(), QStringLiteral("state")))
HALVANE_STORED_PATH(pidFile, join(root(), QStringLiteral("app.pid")))
HALVANE_STORED_PATH(skillFile, join(root(), QStringLiteral("skill/SKILL.md")))
HALVANE_STORED_PATH(answers, join(root(), QStringLiteral("answers")))
HALVANE_STORED_PATH(answerFlag, join(root(), QStringLiteral("answer-from-notch")))
HALVANE_STORED_PATH(braskShim, join(bin(), QStringLiteral("brask")))
HALVANE_STORED_PATH(appPathFile, join(root(), QStringLiteral("app-path")))
HALVANE_STORED_PATH(clipboard, join(root(), QStringLiteral("clipboard.json")))
HALVANE_STORED_PATH(tmp, join(root(), QStringLiteral("tmp")))
HALVANE_STORED_PATH(shortcuts, join(root(), QStringLiteral("shortcuts")))

#undef HALVANE_STORED_PATH

QString claudeSettings()
{
    if (envPresent("HALVANE_CLAUDE_SETTINGS"))
        return qEnvironmentVariable("HALVANE_CLAUDE_SETTINGS");
    // Claude Code reads only the settings of the folder CLAUDE_CONFIG_DIR names.
    const QStringList configured = configuredClaudeDirs();
    if (!configured.isEmpty())
        return join(configured.first(), QStringLiteral("settings.json"));
    return join(home(), QStringLiteral(".claude/settings.json"));
}

QString codexHome()
{
    const QString value = qEnvironmentVariable("CODEX_HOME");
    if (!value.isEmpty())
        return value;
    return join(home(), QStringLiteral(".codex"));
}

QString codexConfig()
{
    if (envPresent("HALVANE_CODEX_CONFIG"))
        return qEnvironmentVariable("HALVANE_CODEX_CONFIG");
    return join(codexHome(), QStringLiteral("config.toml"));
}

QStringList claudeDirs()
{
    QStringList candidates = configuredClaudeDirs();
    candidates << join(home(), QStringLiteral(".claude")) << join(home(), QStringLiteral(".config/claude"));

    QStringList result;
    QSet<QString> seen;
    for (const QString& path : candidates) {
        const QString key = QDir::cleanPath(QDir(path).absolutePath());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result << path;
    }
    return result;
}

const QByteArray& shimText()
{
    static const QByteArray text = "#!/bin/zsh\n"
                                   "# `brask`: the Halvane CLI. Runs the CLI built into Halvane.\n"
                                   "app=\"$(<\"$HOME/.halvane/app-path\" 2>/dev/null)\"\n"
                                   "if [[ ! -x \"$app\" ]]; then echo \"brask: Halvane not found. Open Halvane once, then retry.\" >&2; exit 1; fi\n"
                                   "exec \"$app\" brask \"$@\"\n";
    return text;
}

QString ownerName(uint uid)
{
    if (uid == 0)
        return QStringLiteral("root");
    if (const passwd* entry = ::getpwuid(uid))
        return QStringLiteral("the user %1").arg(QString::fromLocal8Bit(entry->pw_name));
    return QStringLiteral("the user with id %1").arg(uid);
}

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/halvane");
}

bool makePrivateFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QByteArray name = QFile::encodeName(clean);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::mkdir(name.constData(), 0700) == 0) {
            ::chmod(name.constData(), 0700); // a umask may take even the owner's bits
            return true;
        }
        if (errno == EEXIST)
            return QFileInfo(clean).isDir();
        const QString parent = QFileInfo(clean).path();
        if (errno != ENOENT || attempt > 0 || parent == clean || !makePrivateFolder(parent))
            return false;
    }
    return false;
}

std::optional<QString> claim()
{
    makePrivateFolder(root());
    // Widgets and shortcuts in here run as the user: a folder another user could write to, or a
    // file another user left, would run their code.
    if (auto refused = secureTree(root(), mode_t(0700)))
        return refused;
    return secureTree(configFolder(), std::nullopt);
}

void ensureDirectories()
{
    // ~/.halvane holds the user's data: only its owner may enter it, from its creation on.
    makeFolder(root());
    makeFolder(events());
    makeFolder(bin());
    makeFolder(widgets());
    makeFolder(widgetState());
}

void ensureTmp()
{
    makeFolder(root());
    // Scratch files with fixed names (the QR image) live here, where no other user can plant a
    // link: a folder left with a wider mode is narrowed too.
    ::mkdir(QFile::encodeName(tmp()).constData(), 0700);
    ::chmod(QFile::encodeName(tmp()).constData(), 0700);
}

void prepare()
{
    ensureDirectories();
    ensureTmp();
    writePid();
}

void ensurePid()
{
    // The file is read again only when something replaced or wrote it since it last held this
    // pid: checked every few seconds, it is otherwise one stat.
    static const QByteArray name = QFile::encodeName(pidFile());
    static std::optional<std::array<qint64, 5>> confirmed;
    struct stat info { };
    std::optional<std::array<qint64, 5>> now;
    if (::stat(name.constData(), &info) == 0)
        now = std::array<qint64, 5>{qint64(info.st_dev), qint64(info.st_ino), qint64(info.st_size),
                                    qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                                    qint64(info.st_ctim.tv_sec) * 1'000'000'000 + info.st_ctim.tv_nsec};
    if (now && now == confirmed)
        return;
    // Confirmed as the file stood before the read: a write during it shows at the next check.
    confirmed.reset();
    if (fileHoldsExactly(pidFile(), ownPid().toUtf8()))
        confirmed = now;
    else
        writePid(); // read once more at the next check, then confirmed
}

void clearPid()
{
    if (fileHoldsExactly(pidFile(), ownPid().toUtf8()))
        QFile::remove(pidFile());
}

void writeSkill(const QByteArray& markdown)
{
    makeFolder(QFileInfo(skillFile()).absolutePath());
    if (fileHoldsExactly(skillFile(), markdown))
        return;
    AtomicFile::write(skillFile(), markdown);
}

QString executablePath()
{
    QString path = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (path.isEmpty()) {
        char buffer[4096];
        const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n > 0)
            path = QFile::decodeName(QByteArray(buffer, int(n)));
    }
    const QString deleted = QStringLiteral(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

std::optional<QString> installBrask()
{
    const QString exe = executablePath();
    if (!exe.isEmpty())
        AtomicFile::write(appPathFile(), exe.toUtf8());

    if (!fileHoldsExactly(braskShim(), shimText()))
        AtomicFile::write(braskShim(), shimText(), 0755);

    const QString linkFolder = join(home(), QStringLiteral(".local/bin"));
    const QString link = join(linkFolder, QStringLiteral("brask"));
    if (!QFileInfo::exists(linkFolder))
        return std::nullopt;

    const QByteArray linkBytes = QFile::encodeName(link);
    struct stat st { };
    if (::lstat(linkBytes.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char buffer[4096];
        const ssize_t n = ::readlink(linkBytes.constData(), buffer, sizeof buffer - 1);
        const QString target = n > 0 ? QFile::decodeName(QByteArray(buffer, int(n))) : QString();
        if (target == braskShim())
            return link;
        return std::nullopt;
    }
    if (QFileInfo::exists(link))
        return std::nullopt;
    ::symlink(QFile::encodeName(braskShim()).constData(), linkBytes.constData());
    return link;
}

void setAnswerFromNotch(bool on)
{
    if (on) {
        makeFolder(answers());
        // Replaced by a rename, so whatever stood at that name (even a link) is never written through.
        AtomicFile::write(answerFlag(), QByteArray());
    } else {
        QFile::remove(answerFlag());
    }
}

} // namespace Paths
