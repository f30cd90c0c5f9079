#include "Custom/CommandRunner.h"

#include "Custom/ScriptProcess.h"
#include "Custom/WidgetManifest.h"
#include "Platform/Secrets/SecretStore.h"
#include "Support/Paths.h"
#include "Support/WorkPool.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHash>
#include <QMutex>
#include <QtConcurrent>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace CommandRunner {

namespace {

QMutex lookupMutex;

SecretLookup& installedLookup()
{
    // Widget secrets are keyring items of the service "halvane", one per name.
    static SecretLookup lookup = [](const QString& name) { return SecretStore::lookup(QStringLiteral("halvane"), name); };
    return lookup;
}

SecretLookup currentLookup()
{
    QMutexLocker lock(&lookupMutex);
    return installedLookup();
}

// The one rule for reading a widget secret, whoever reads it (a run, `brask secret check`, the
// secrets card, the studio). Line ends only go: the usual `echo value | secret-tool store …`
// stores a final line feed, which no script wants; blanks stay. Nothing left means not set.
std::optional<QString> readSecret(const SecretLookup& lookup, const QString& name)
{
    const auto value = lookup(name);
    if (!value)
        return std::nullopt;
    const auto lineEnd = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    qsizetype first = 0;
    qsizetype last = value->size();
    while (first < last && lineEnd(value->at(first)))
        ++first;
    while (last > first && lineEnd(value->at(last - 1)))
        --last;
    if (first == last)
        return std::nullopt;
    return value->sliced(first, last - first);
}

// The secrets by name, or the name of the first one that has no value.
struct SecretsOutcome {
    QMap<QString, QString> values;
    QString missing;
};

SecretsOutcome lookUpAll(const QStringList& names, const SecretLookup& lookup)
{
    SecretsOutcome outcome;
    for (const QString& name : names) {
        const auto value = readSecret(lookup, name);
        if (!value) {
            outcome.missing = name;
            return outcome;
        }
        outcome.values.insert(name, *value);
    }
    return outcome;
}

// The app's own environment with the widget PATH, as "NAME=value" entries. Made again only when
// the environment changed since the last run, which it hardly ever does.
// `generation` tells which making of it the caller got.
const QList<QByteArray>& baseEnvironment(quint64* generation = nullptr)
{
    static size_t madeFor = 0;
    static quint64 made = 0;
    static QList<QByteArray> base;
    size_t fingerprint = 0;
    for (char** entry = environ; entry && *entry; ++entry)
        fingerprint = qHash(QByteArrayView(*entry), fingerprint);
    if (generation)
        *generation = made;
    if (fingerprint == madeFor && !base.isEmpty())
        return base;
    if (generation)
        *generation = ++made;
    base.clear();
    QByteArray inherited;
    for (char** entry = environ; entry && *entry; ++entry) {
        const QByteArray item(*entry);
        if (item.startsWith("PATH="))
            inherited = item.mid(5);
        else if (item.contains('='))
            base << item;
    }
    base << "PATH=" + widgetPath(QString::fromLocal8Bit(inherited)).toLocal8Bit();
    madeFor = fingerprint;
    return base;
}

QList<QByteArray> widgetEnvironment(const Request& request, const QMap<QString, QString>& extra)
{
    // A refresh sets nothing of its own (no action, no secret): its environment is kept per
    // widget and made again only when the app's environment changed. The state folder is made
    // again when it went.
    struct Kept {
        quint64 generation = 0;
        QByteArray state;
        QList<QByteArray> environment;
    };
    static QHash<QString, Kept> kept;
    quint64 generation = 0;
    const QList<QByteArray>& base = baseEnvironment(&generation);
    const QString key = request.widgetId + QChar(0) + request.dir;
    if (extra.isEmpty()) {
        const auto found = kept.constFind(key);
        if (found != kept.cend() && found->generation == generation) {
            struct stat info { };
            if (::stat(found->state.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
                Paths::makePrivateFolder(QFile::decodeName(found->state));
            return found->environment;
        }
    }
    const QString state = Paths::widgetState() + QLatin1Char('/') + request.widgetId;
    Paths::makePrivateFolder(state);
    QMap<QByteArray, QByteArray> set{{"BRASK_WIDGET_DIR", QDir(request.dir).absolutePath().toLocal8Bit()},
                                     {"BRASK_STATE_DIR", state.toLocal8Bit()}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        set.insert(it.key().toLocal8Bit(), it.value().toLocal8Bit());
    QList<QByteArray> environment;
    environment.reserve(base.size() + set.size());
    for (const QByteArray& item : base)
        if (!set.contains(item.left(item.indexOf('='))))
            environment << item;
    for (auto it = set.cbegin(); it != set.cend(); ++it)
        environment << it.key() + '=' + it.value();
    if (extra.isEmpty()) {
        if (kept.size() >= 256) // widgets come and go: the folders no longer there leave with the rest
            kept.clear();
        kept.insert(key, {generation, QFile::encodeName(state), environment});
    }
    return environment;
}

void execute(const Request& request, const QMap<QString, QString>& extra, ScriptProcess* run)
{
    if (request.entry.isEmpty())
        return run->failEarly(QStringLiteral("No entry in widget.json"));
    const QString notFound = QStringLiteral("Entry not found: ") + request.entry;
    if (!WidgetPaths::isInsidePath(request.entry))
        return run->failEarly(notFound);
    if (!WidgetPaths::isPlainName(request.widgetId))
        return run->failEarly(QStringLiteral("Couldn't start: the widget has no folder name."));
    const QDir dir(request.dir);
    const QString path = QDir::cleanPath(dir.absoluteFilePath(request.entry));
    const QByteArray name = QFile::encodeName(path);
    struct stat info { };
    if (::stat(name.constData(), &info) != 0)
        return run->failEarly(notFound);

    // An executable honours its own "#!" line; anything else runs as a zsh script.
    QString program = path;
    QStringList arguments;
    if (S_ISDIR(info.st_mode) || ::access(name.constData(), X_OK) != 0) {
        program = QStringLiteral("/bin/zsh");
        arguments << path;
    }
    run->start(program, arguments, dir.absolutePath(), widgetEnvironment(request, extra), request.timeout);
}

} // namespace

void setSecretLookup(SecretLookup lookup)
{
    QMutexLocker lock(&lookupMutex);
    installedLookup() = std::move(lookup);
}

std::optional<QString> secret(const QString& name) { return readSecret(currentLookup(), name); }

QString missingSecretMessage(const QString& name)
{
    return QStringLiteral("Secret %1 isn't set. Enter it where the widget asks for it, or run `brask secret set %1` in a "
                          "terminal.")
        .arg(name);
}

QString timedOutMessage(double timeout)
{
    const double whole = std::trunc(timeout);
    QString seconds;
    if (!std::isfinite(whole))
        seconds = QStringLiteral("0");
    else if (std::fabs(whole) < 9.0e18)
        seconds = QString::number(qint64(whole));
    else
        seconds = QString::number(whole, 'f', 0);
    return QStringLiteral("Timed out after %1s").arg(seconds);
}

QString widgetPath(const QString& inherited)
{
    QStringList pieces{QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin"),
                       QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    for (const QString& piece : inherited.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        pieces << piece;
    return pieces.join(QLatin1Char(':'));
}

void runDetailed(const Request& request, QObject* context, std::function<void(const Timed&)> done)
{
    QElapsedTimer started;
    started.start();
    auto* run = new ScriptProcess(context, started, std::move(done));
    if (request.secrets.isEmpty()) {
        execute(request, request.env, run);
        return;
    }
    // Secret look-ups may block on the keyring: never on this thread.
    auto* watcher = new QFutureWatcher<SecretsOutcome>(run);
    QObject::connect(watcher, &QFutureWatcher<SecretsOutcome>::finished, run, [request, run, watcher] {
        const SecretsOutcome outcome = watcher->result();
        if (!outcome.missing.isEmpty())
            return run->failEarly(missingSecretMessage(outcome.missing));
        QMap<QString, QString> extra = request.env;
        for (auto it = outcome.values.cbegin(); it != outcome.values.cend(); ++it)
            extra.insert(it.key(), it.value()); // a secret beats an action variable
        execute(request, extra, run);
    });
    watcher->setFuture(QtConcurrent::run(WorkPool::shared(), lookUpAll, request.secrets, currentLookup()));
}

Timed runAndWait(const Request& request)
{
    QEventLoop loop;
    QObject context;
    Timed outcome;
    bool finished = false;
    runDetailed(request, &context, [&](const Timed& timed) {
        outcome = timed;
        finished = true;
        loop.quit();
    });
    if (!finished)
        loop.exec();
    return outcome;
}

} // namespace CommandRunner
