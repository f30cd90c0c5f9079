#include "CLI/WidgetCommands.h"

#include "CLI/WidgetValidator.h"

#include "Custom/WidgetEditing.h"
#include "Support/AtomicFile.h"
#include "Support/AtomicFileRead.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BraskCLI {

namespace {

QString titleFromName(const QString& name)
{
    QStringList words;
    for (QString piece : name.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        piece[0] = piece[0].toUpper();
        words << piece;
    }
    return words.join(QLatin1Char(' '));
}

// The title on the script's comment line: a line break there would start a line of script.
QString firstLine(QString text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\n\\x{0B}\\x{0C}\\r\\x{85}\\x{2028}\\x{2029}]"));
    return text.replace(breaks, QStringLiteral(" "));
}

QByteArray placeholderScript(const QString& title, const QString& name)
{
    return QStringLiteral("#!/bin/zsh\n"
                          "# %1: a Halvane widget. Whatever this prints becomes the UI:\n"
                          "#   one line → big stat · `key: value` lines → grid · JSON → see `brask help output`\n"
                          "# Env: $BRASK_WIDGET_DIR, $BRASK_STATE_DIR (persistent), plus any declared secrets.\n"
                          "echo \"Hello from %2\"\n")
        .arg(firstLine(title), name)
        .toUtf8();
}

// The folder's two files, written over the ones it has (--force on an existing widget).
Result<void> overwriteFiles(const QString& dir, const QByteArray& json, const QByteArray& script)
{
    if (!QFileInfo(dir).isDir())
        return ::fail(QStringLiteral("Couldn't create the folder %1.").arg(dir));
    if (!AtomicFile::write(dir + QStringLiteral("/widget.json"), json))
        return ::fail(QStringLiteral("Couldn't write %1/widget.json.").arg(dir));
    if (!AtomicFile::write(dir + QStringLiteral("/run.sh"), script, 0755))
        return ::fail(QStringLiteral("Couldn't write %1/run.sh.").arg(dir));
    return {};
}

// The hidden name of a folder being made: "." + the widget's name + ".new-" + a random word.
const QRegularExpression& stagingName()
{
    static const QRegularExpression pattern(QStringLiteral("^\\.[a-z0-9][a-z0-9-]*\\.new-[0-9a-z]+$"));
    return pattern;
}

// A run of `brask new` holds a lock on its staging folder while it fills it, and the kernel lets
// the lock go with the process however that ends: a folder nobody holds was left by a run that
// was killed or lost its disk.
int holdFolder(const QString& folder, bool wait)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A folder is locked a moment after it is made and written in the moments after: one changed
// more recently than this may be a live run's that hasn't taken its lock yet.
constexpr int stagingGraceSeconds = 60;

// Removes the staging folders of runs that ended before renaming theirs into place; those of
// runs still at work stay.
void removeLeftStaging()
{
    const QDir widgets(Paths::widgets());
    const QStringList names = widgets.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!stagingName().match(name).hasMatch())
            continue;
        const QString folder = widgets.filePath(name);
        struct stat st { };
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()
            || std::time(nullptr) - st.st_mtime < stagingGraceSeconds)
            continue;
        const int fd = holdFolder(folder, false);
        if (fd < 0)
            continue; // a live run's
        QDir(folder).removeRecursively();
        ::close(fd);
    }
}

// A fresh hidden folder beside the widgets, the user's alone whatever the umask, and held (the
// descriptor in `held`) until it is renamed into place.
std::optional<QString> makeStagingFolder(const QString& dir, int& held)
{
    const QFileInfo final(dir);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString staging = final.absolutePath() + QStringLiteral("/.") + final.fileName() + QStringLiteral(".new-")
            + QString::number(QRandomGenerator::global()->generate(), 36);
        if (::mkdir(QFile::encodeName(staging).constData(), 0700) == 0 && ::chmod(QFile::encodeName(staging).constData(), 0700) == 0) {
            held = holdFolder(staging, true);
            return staging;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

// Moves the staged folder to its name unless something took that name meanwhile.
bool renameIntoPlace(const QString& staging, const QString& dir)
{
    const QByteArray from = QFile::encodeName(staging);
    const QByteArray to = QFile::encodeName(dir);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // File systems without the no-replace flag: a plain rename would replace an empty folder.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    struct stat st { };
    if (::lstat(to.constData(), &st) == 0)
        return false;
    return ::rename(from.constData(), to.constData()) == 0;
}

// A widget folder is whole or absent, even when the tool is killed or the disk fills midway:
// the files are made and flushed in a hidden folder beside the others (the store and `brask
// list` pass over hidden names), which is then renamed into place.
Result<void> makeFolder(const QString& dir, const QByteArray& json, const QByteArray& script)
{
    const QString cantCreate = QStringLiteral("Couldn't create the folder %1.").arg(dir);
    if (!Paths::makePrivateFolder(Paths::widgets()))
        return ::fail(cantCreate);
    removeLeftStaging();
    int held = -1;
    const auto staging = makeStagingFolder(dir, held);
    if (!staging)
        return ::fail(cantCreate);
    const auto letGo = qScopeGuard([held] {
        if (held >= 0)
            ::close(held);
    });
    Result<void> outcome;
    if (!AtomicFile::replace(*staging + QStringLiteral("/widget.json"), json, 0644))
        outcome = ::fail(QStringLiteral("Couldn't write %1/widget.json.").arg(dir));
    else if (!AtomicFile::replace(*staging + QStringLiteral("/run.sh"), script, 0755))
        outcome = ::fail(QStringLiteral("Couldn't write %1/run.sh.").arg(dir));
    else if (!renameIntoPlace(*staging, dir))
        outcome = ::fail(QFileInfo::exists(dir) || QFileInfo(dir).isSymLink()
                             ? dir + QStringLiteral(" already exists. Edit it, or pass --force to overwrite widget.json and run.sh.")
                             : cantCreate);
    if (!outcome) {
        QDir(*staging).removeRecursively();
        return outcome;
    }
    AtomicFile::syncFolder(Paths::widgets());
    return {};
}

struct ListRow {
    QString name;
    QString title = QStringLiteral("(invalid widget.json)");
    QString refresh = QStringLiteral("1m");
    QString entry;
    QStringList secrets;
    QString path;
};

QList<ListRow> widgetRows()
{
    QStringList names = QDir(Paths::widgets()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    QList<ListRow> rows;
    for (const QString& name : std::as_const(names)) {
        const QString dir = Paths::widgets() + QLatin1Char('/') + name;
        const QString manifestPath = dir + QStringLiteral("/widget.json");
        if (!QFileInfo(manifestPath).isFile())
            continue;
        ListRow row;
        row.name = name;
        row.path = dir;
        const auto bytes = AtomicFile::read(manifestPath, WidgetManifest::MaxFileBytes);
        if (const auto manifest = bytes ? WidgetManifest::decode(*bytes) : ::fail(QString())) {
            row.title = manifest->title;
            row.refresh = manifest->refresh.value_or(row.refresh);
            row.entry = manifest->entry;
            row.secrets = manifest->secrets.value_or(QStringList());
        }
        rows << row;
    }
    return rows;
}

// An interval is written as typed, so it must mean what it says: one below the 2-second floor
// (zero, negative, a fraction of a second) would be listed as typed and run every 2 seconds,
// and an exponent ("1e3s") is not how anyone writes an interval and reads as a typo.
// The shortest refresh a widget runs at: the scheduler runs a shorter one as this.
constexpr double minimumRefresh = 2.0;

bool writableInterval(const QString& typed)
{
    static const QRegularExpression plain(QStringLiteral("^[ \\t]*(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)[smhSMH]?[ \\t]*$"));
    const auto stated = WidgetManifest::statedInterval(typed);
    return stated && *stated >= minimumRefresh && plain.match(typed).hasMatch();
}

} // namespace

int newWidget(const Args& args)
{
    if (args.positional.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask new <name>"));
        return 2;
    }
    const QString name = args.positional.first();
    static const QRegularExpression kebab(QStringLiteral("^[a-z0-9][a-z0-9-]*$"));
    if (!kebab.match(name).hasMatch()) {
        BraskCLI::fail(QStringLiteral("Use a kebab-case folder name, e.g. gitlab-mrs."));
        return 2;
    }
    const QString dir = Paths::widgets() + QLatin1Char('/') + name;
    if ((QFileInfo::exists(dir) || QFileInfo(dir).isSymLink()) && !args.flag(QStringLiteral("force"))) {
        BraskCLI::fail(dir + QStringLiteral(" already exists. Edit it, or pass --force to overwrite widget.json and run.sh."));
        return 1;
    }
    const QString title = args.option(QStringLiteral("title")).value_or(titleFromName(name));
    const QString icon = args.option(QStringLiteral("icon")).value_or(QStringLiteral("puzzlepiece.extension"));
    if (!Validator::symbolKnown(icon)) {
        BraskCLI::fail(QStringLiteral("\"%1\" isn't an SF Symbol. Try cpu, chart.bar, list.bullet, bolt, bell…").arg(icon));
        return 1;
    }
    const QString refresh = args.option(QStringLiteral("refresh")).value_or(QStringLiteral("1m"));
    if (!writableInterval(refresh)) {
        BraskCLI::fail(QStringLiteral("--refresh: use %1s or more, e.g. 30s, 5m, 1h").arg(minimumRefresh));
        return 2;
    }
    const QJsonObject manifest{{"entry", "run.sh"}, {"icon", icon}, {"refresh", refresh}, {"title", title}};
    const QByteArray json = QJsonDocument(manifest).toJson(QJsonDocument::Indented).chopped(1);
    const QByteArray script = placeholderScript(title, name);
    if (const auto made = QFileInfo::exists(dir) ? overwriteFiles(dir, json, script) : makeFolder(dir, json, script); !made) {
        BraskCLI::fail(made.error().message);
        return 1;
    }
    print(QStringLiteral("Created ") + dir);
    print(QStringLiteral("  widget.json   title \"%1\", icon %2, refresh %3").arg(title, icon, refresh));
    print(QStringLiteral("  run.sh        prints a placeholder; replace it"));
    print(QString());
    print(QStringLiteral("Next: write run.sh → brask validate %1 → brask preview %1 --png /tmp/%1.png").arg(name));
    return 0;
}

int listWidgets(const Args& args)
{
    const QList<ListRow> rows = widgetRows();
    if (args.flag(QStringLiteral("json"))) {
        QJsonArray widgets;
        for (const ListRow& row : rows)
            widgets.append(QJsonObject{{"name", row.name}, {"title", row.title}, {"refresh", row.refresh}, {"entry", row.entry}, {"secrets", QJsonArray::fromStringList(row.secrets)}, {"path", row.path}});
        printJSON(QJsonObject{{"widgets", widgets}});
        return 0;
    }
    if (rows.isEmpty()) {
        print(QStringLiteral("No widgets yet. Create one: brask new <name>"));
        return 0;
    }
    for (const ListRow& row : rows) {
        QString line = row.name.left(22).leftJustified(22) + QLatin1Char(' ') + row.title + QStringLiteral("  · every ") + row.refresh;
        if (!row.secrets.isEmpty())
            line += QStringLiteral("  · secrets: ") + row.secrets.join(QStringLiteral(", "));
        print(line);
    }
    return 0;
}

int removeWidget(const Args& args)
{
    if (args.positional.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask rm <name>   (moves the widget folder to the Trash)"));
        return 2;
    }
    const QString name = args.positional.first();
    if (const auto moved = WidgetEditing::trash(name); !moved) {
        BraskCLI::fail(moved.error().message);
        return 1;
    }
    print(QStringLiteral("✓ moved %1 to the Trash. Its tab disappears from the notch within a few seconds.").arg(name));
    return 0;
}

} // namespace BraskCLI
