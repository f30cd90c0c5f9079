#include "Custom/CustomWidgetStore.h"

#include "Custom/Examples.h"
#include "Support/AtomicFile.h"
#include "Support/AtomicFileRead.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <algorithm>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace {

// A folder's direct, non-hidden entries by name; none when it can't be listed.
QStringList visibleEntries(DIR* folder)
{
    QStringList names;
    if (!folder)
        return names;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.')
            names << QFile::decodeName(entry->d_name);
    return names;
}

// The latest modification among a folder's direct, non-hidden entries (a link counts by what it
// points to; one that points nowhere is left out). Read with one stat per entry: the store looks
// at every widget folder every few seconds.
std::optional<QDateTime> newestEntry(const QString& dir)
{
    DIR* folder = ::opendir(QFile::encodeName(dir).constData());
    if (!folder)
        return std::nullopt;
    std::optional<qint64> newest;
    while (const dirent* entry = ::readdir(folder)) {
        struct stat info { };
        if (entry->d_name[0] == '.' || ::fstatat(::dirfd(folder), entry->d_name, &info, 0) != 0)
            continue;
        const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
        newest = std::max(newest.value_or(ms), ms);
    }
    ::closedir(folder);
    if (!newest)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*newest);
}

QDateTime distantFuture() { return QDateTime(QDate(4000, 1, 1), QTime(0, 0), Qt::UTC); }

} // namespace

CustomWidgetStore::CustomWidgetStore(Defaults& defaults, CustomWidget::Clock clock, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_lastScan(QDateTime::fromSecsSinceEpoch(0, Qt::UTC))
    , m_clock(std::move(clock))
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: the widget isn't due yet, and the store would
    // wake again a few milliseconds later for the same run.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        tick();
        schedule();
    });
    m_rescan.setSingleShot(true);
    connect(&m_rescan, &QTimer::timeout, this, [this] {
        scan();
        watch();
        tick();
        schedule();
    });
}

void CustomWidgetStore::schedule()
{
    if (!m_watcher)
        return; // not started: tests and renders drive tick() themselves
    const QDateTime at = now();
    std::optional<qint64> wait;
    for (CustomWidget* w : std::as_const(m_widgets)) {
        if (w->running())
            continue; // its end schedules again
        const auto& last = w->lastRun();
        const qint64 ms = last ? qint64(w->interval() * 1000.0) - last->msecsTo(at) : 0;
        wait = std::min(wait.value_or(ms), ms);
    }
    if (!wait) {
        m_timer.stop();
        return;
    }
    // A day at most: a clock that jumped is caught up with by then.
    m_timer.start(int(std::clamp<qint64>(*wait, 0, 86'400'000)));
}

void CustomWidgetStore::watch()
{
    QStringList wanted;
    const QString root = Paths::widgets();
    if (QFileInfo(root).isDir()) {
        wanted << root;
        const auto folders = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo& folder : folders) {
            wanted << folder.filePath();
            // Directly in the folder: a save in place changes a file but not its folder.
            const auto entries = QDir(folder.filePath()).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
            for (const QFileInfo& entry : entries)
                wanted << entry.filePath();
        }
    } else {
        wanted << QFileInfo(root).absolutePath(); // the folder's coming is a change of its parent
    }
    QStringList watched = m_watcher->files() + m_watcher->directories();
    QStringList gone;
    for (const QString& path : std::as_const(watched))
        if (!wanted.contains(path))
            gone << path;
    if (!gone.isEmpty())
        m_watcher->removePaths(gone);
    QStringList added;
    for (const QString& path : std::as_const(wanted))
        if (!watched.contains(path) && QFileInfo::exists(path))
            added << path;
    if (!added.isEmpty())
        m_watcher->addPaths(added);
    // Where every path is watched, a change rescans by itself and the tick need not look; where
    // one couldn't be (the user's watches used up), the tick's rescan still finds it.
    watched = m_watcher->files() + m_watcher->directories();
    m_watchingAll = std::all_of(wanted.cbegin(), wanted.cend(), [&](const QString& path) { return watched.contains(path); });
}

void CustomWidgetStore::folderChanged()
{
    if (m_rescan.isActive())
        return;
    // At most one rescan per 2 s, as the tick's own rule: a script that writes into its own
    // folder makes a change on every run.
    const qint64 since = m_lastScan.msecsTo(now());
    m_rescan.start(int(std::clamp<qint64>(2000 - since, 100, 2000)));
}

QDateTime CustomWidgetStore::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

QQmlListProperty<CustomWidget> CustomWidgetStore::widgetList()
{
    const auto count = [](QQmlListProperty<CustomWidget>* list) {
        return static_cast<const CustomWidgetStore*>(list->object)->m_widgets.size();
    };
    const auto at = [](QQmlListProperty<CustomWidget>* list, qsizetype i) {
        return static_cast<const CustomWidgetStore*>(list->object)->m_widgets.value(i);
    };
    return QQmlListProperty<CustomWidget>(this, nullptr, count, at);
}

CustomWidget* CustomWidgetStore::widget(const QString& id) const
{
    for (CustomWidget* w : m_widgets) {
        if (w->id() == id)
            return w;
    }
    return nullptr;
}

void CustomWidgetStore::start()
{
    Examples::seedIfNeeded(m_defaults);
    m_watcher = new PathWatcher(this);
    connect(m_watcher, &PathWatcher::directoryChanged, this, &CustomWidgetStore::folderChanged);
    connect(m_watcher, &PathWatcher::fileChanged, this, &CustomWidgetStore::folderChanged);
    scan();
    watch();
    schedule();
}

CustomWidget* CustomWidgetStore::rebuild(const QString& name, const QString& dir, const QDateTime& newest)
{
    CustomWidget* current = widget(name);
    if (current && current->manifestModified() == newest)
        return current;
    const auto bytes = AtomicFile::read(dir + QStringLiteral("/widget.json"), WidgetManifest::MaxFileBytes);
    const bool tooLarge = !bytes && errno == EFBIG;
    if (!bytes && !tooLarge)
        return nullptr;
    const auto manifest = tooLarge ? Result<WidgetManifest>(fail(QStringLiteral("it is larger than 1 MB, far more than a manifest holds.")))
                                   : WidgetManifest::decode(*bytes);
    if (manifest) {
        if (current) {
            current->setManifest(*manifest, newest);
            current->setLastRun(std::nullopt); // changed: due at the next tick
            return current;
        }
        return new CustomWidget(m_defaults, name, dir, *manifest, newest, m_clock, this);
    }
    // An undecodable manifest: a fresh placeholder that the scheduler never runs.
    auto* placeholder = new CustomWidget(m_defaults, name, dir, WidgetManifest::placeholder(name), newest, m_clock, this);
    placeholder->setContent(WidgetContent::makeError(QStringLiteral("widget.json is invalid: ") + manifest.error().message));
    placeholder->setLastRun(distantFuture());
    return placeholder;
}

void CustomWidgetStore::scan()
{
    m_lastScan = now();
    DIR* root = ::opendir(QFile::encodeName(Paths::widgets()).constData());
    QStringList names = visibleEntries(root);
    std::sort(names.begin(), names.end()); // code-point order: upper case before lower case

    QList<CustomWidget*> next;
    for (const QString& name : std::as_const(names)) {
        const QString dir = Paths::widgets() + QLatin1Char('/') + name;
        struct stat manifest { };
        if (::fstatat(::dirfd(root), QFile::encodeName(name + QStringLiteral("/widget.json")).constData(), &manifest, 0) != 0)
            continue;
        const auto newest = newestEntry(dir);
        if (!newest)
            continue;
        if (CustomWidget* w = rebuild(name, dir, *newest))
            next << w;
    }
    if (root)
        ::closedir(root);
    for (CustomWidget* w : std::as_const(next))
        if (!m_widgets.contains(w)) {
            // A run's end, and a changed manifest (due at once), move the next tick.
            connect(w, &CustomWidget::lastRunChanged, this, &CustomWidgetStore::schedule, Qt::UniqueConnection);
            connect(w, &CustomWidget::runningChanged, this, &CustomWidgetStore::schedule, Qt::UniqueConnection);
        }
    if (next == m_widgets) {
        schedule(); // a changed manifest made its widget due
        return;
    }
    const QList<CustomWidget*> old = m_widgets;
    m_widgets = next;
    emit widgetsChanged();
    for (CustomWidget* w : old) {
        if (!m_widgets.contains(w))
            w->deleteLater(); // views may still hold it until the change reaches them
    }
    schedule(); // a new widget is due at once
}

void CustomWidgetStore::tick(const QDateTime& now)
{
    if (!m_watchingAll && m_lastScan.msecsTo(now) > 2000)
        scan();
    for (CustomWidget* w : std::as_const(m_widgets)) {
        if (w->running())
            continue;
        const auto& last = w->lastRun();
        if (!last || double(last->msecsTo(now)) / 1000.0 >= w->interval())
            w->run();
    }
}

void CustomWidgetStore::runAll()
{
    for (CustomWidget* w : std::as_const(m_widgets))
        w->run();
}
