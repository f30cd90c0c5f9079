/*
 * Keeps a list of recent screenshots in step with a folder, and runs captures that write into it.
 * Folder events lead, after a delay, to a reload that rereads the folder, may announce the newest
 * file and queues missing thumbnails on a worker pool, whose results return to the main thread. A
 * capture claims an empty file first, and what is in that file afterwards decides between cleaning
 * up and opening the editor. Both paths share the set of known paths, which keeps a shot from
 * being announced twice or right after its own capture.
 */
#include "Editor/ScreenshotStore.h"

#include "Actions/FileOps.h"
#include "Platform/Screen/RegionCapture.h"
#include "Support/Defaults.h"
#include "Support/Settings/ScreenshotSettings.h"
#include "Support/WorkPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "Support/FolderWatch.h"
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The desktop's own region capture: its portal, else an installed capture tool.
class DesktopCapture final : public ShotCapture {
public:
    void capture(const QString& target, RegionCapture::Done done) override
    {
        RegionCapture::capture(target, QCoreApplication::instance(), std::move(done));
    }
};

// Kept in lower case, because `recognised` compares them with a lowercased file name.
constexpr std::array<const char*, 7> prefixes{"screenshot", "screen shot", "cleanshot", "schermata",
                                              "bildschirmfoto", "capture d", "captura de pantalla"};
constexpr std::array<const char*, 5> extensions{"png", "jpg", "jpeg", "heic", "tiff"};

QDateTime shotDate(const QFileInfo& info)
{
    // File systems without birth times still order and announce by the last write.
    const QDateTime born = info.birthTime();
    return born.isValid() ? born : info.lastModified();
}

// Creates the file only when nothing has the name, so a capture never replaces a screenshot.
bool claim(const QString& path)
{
    // O_EXCL makes the check and the creation one step, so two claimants can't both get the name.
    // On failure errno is left as open set it, and `claimCaptureTarget` reads it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace

QString ScreenshotShot::name() const { return QFileInfo(path).fileName(); }

ScreenshotStore::ScreenshotStore(Defaults& defaults, const Options& options, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_options(options)
{
    m_freshClear.setSingleShot(true);
    connect(&m_freshClear, &QTimer::timeout, this, &ScreenshotStore::clearFresh);
}

ScreenshotStore::~ScreenshotStore() = default;

QString ScreenshotStore::folder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The emptiness check matters because without a pictures location the first candidate would
    // become "/Screenshots" at the root.
    for (const QString& candidate : {pictures + QStringLiteral("/Screenshots"), pictures})
        if (!pictures.isEmpty() && QFileInfo(candidate).isDir())
            return candidate;
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString ScreenshotStore::currentFolder() const { return m_options.folder.value_or(folder()); }

bool ScreenshotStore::recognised(const QString& fileName)
{
    if (fileName.startsWith(QLatin1Char('.')))
        return false;
    const QString lower = fileName.toLower();
    // Only what follows the last dot counts, so a name ending in "at 10.11.12.png" still gives
    // "png".
    const QString ext = QFileInfo(lower).suffix();
    const bool knownExtension = std::any_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == QLatin1String(e); });
    return knownExtension
        && std::any_of(prefixes.begin(), prefixes.end(), [&](const char* p) { return lower.startsWith(QLatin1String(p)); });
}

QImage ScreenshotStore::thumbnail(const QString& file, int maxPixel)
{
    return FileOps::imageThumbnail(file, maxPixel);
}

bool ScreenshotStore::enabled() const { return m_defaults.get(Settings::screenshotsEnabled); }

void ScreenshotStore::enable()
{
    if (m_defaults.get(Settings::screenshotsEnabled))
        return;
    m_defaults.set(Settings::screenshotsEnabled, true);
    // The flag is read back, so listing and watching start only if the setting really took.
    if (m_defaults.get(Settings::screenshotsEnabled)) {
        reload(false);
        watch();
    }
}

void ScreenshotStore::reload(bool announce, const QDateTime& now)
{
    QList<Shot> listed;
    const QDir dir(currentFolder());
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        // A capture's claimed, still empty file isn't a screenshot yet.
        if (!recognised(info.fileName()) || info.size() == 0)
            continue;
        listed << Shot{info.absoluteFilePath(), shotDate(info)};
    }
    // Newest first, so the cut below drops the oldest. Equal dates keep the order the directory
    // listing gave them.
    std::stable_sort(listed.begin(), listed.end(), [](const Shot& a, const Shot& b) { return a.date > b.date; });
    if (listed.size() > maxShots)
        listed.resize(maxShots);
    if (announce && !listed.isEmpty()) {
        // Only the newest shot can be announced, and only if its path was never listed before and
        // it is recent: 14 seconds old passes, 15 doesn't.
        const Shot& newest = listed.first();
        if (!m_known.contains(newest.path) && newest.date.secsTo(now) < freshSeconds)
            announceFresh(newest);
    }
    // Must come after the check above, or no shot would ever count as new. It also runs on silent
    // reloads, so what they list isn't announced later.
    for (const Shot& shot : listed)
        m_known.insert(shot.path);
    if (listed != m_shots) {
        m_shots = listed;
        emit shotsChanged();
    }
    // A file that failed to decode has no entry here, so each reload tries it again unless a
    // decode is still under way.
    for (const Shot& shot : std::as_const(m_shots))
        if (!m_thumbnails.contains(shot.path))
            loadThumbnail(shot.path);
}

void ScreenshotStore::watch()
{
    if (m_watcher)
        return;
    const QString path = currentFolder();
    if (!QFileInfo(path).isDir())
        return; // a later call may try again
    m_watcher = new PathWatcher(this);
    if (!m_watcher->addPath(path)) {
        // Back to null, so `watching` tells the truth and a later call isn't turned away by the
        // check at the top.
        delete m_watcher;
        m_watcher = nullptr;
        return;
    }
    connect(m_watcher, &PathWatcher::directoryChanged, this, [this] {
        // Every event gets its own delayed look; none is folded into another.
        QTimer::singleShot(m_options.reloadDelayMs, this, [this] { reload(true); });
    });
}

void ScreenshotStore::announceFresh(const Shot& shot)
{
    m_fresh = shot;
    emit freshChanged();
    m_freshClear.start(m_options.freshMs); // a newer announcement gets its full time
}

void ScreenshotStore::clearFresh()
{
    // The user may dismiss the shot before the time is up, so the timer is stopped here too. With
    // nothing fresh, no signal goes out.
    m_freshClear.stop();
    if (!m_fresh)
        return;
    m_fresh.reset();
    emit freshChanged();
}

void ScreenshotStore::loadThumbnail(const QString& path)
{
    // Reloads can follow one another faster than decoding, so a path already queued isn't queued
    // twice.
    if (m_loading.contains(path))
        return;
    m_loading.insert(path);
    // The worker only carries this pointer along. It is tested in the call queued to the
    // application object, on the main thread where the store lives, so a store deleted meanwhile
    // is simply skipped.
    QPointer<ScreenshotStore> guard(this);
    WorkPool::shared()->start([guard, path] {
        QImage image = thumbnail(path, thumbnailPixels);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, path, image = std::move(image)] {
                if (!guard)
                    return;
                guard->m_loading.remove(path);
                if (image.isNull())
                    return; // an undecodable file keeps its placeholder
                guard->m_thumbnails.insert(path, image);
                emit guard->thumbnailReady(path);
                emit guard->thumbnailsChanged();
            },
            Qt::QueuedConnection);
    });
}

QString ScreenshotStore::claimCaptureTarget(const QDateTime& now) const
{
    const QString folder = currentFolder();
    QDir().mkpath(folder);
    const QString base = folder + QStringLiteral("/Screenshot ") + now.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    // The first try has no number. A second capture within the same second gets " 2" before the
    // extension, and so on up to 999.
    for (int n = 1; n < 1000; ++n) {
        const QString candidate = n == 1 ? base + QStringLiteral(".png") : base + QStringLiteral(" %1.png").arg(n);
        if (claim(candidate))
            return candidate;
        // Only a taken name is worth another number. Any other error, such as a folder that can't
        // be written, would meet the next name as well.
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void ScreenshotStore::capture()
{
    emit collapseRequested();
    QTimer::singleShot(m_options.captureDelayMs, this, [this] {
        // Static, because the capture may still be running when this lambda has returned.
        static DesktopCapture desktop;
        ShotCapture* layer = m_options.capture ? m_options.capture : &desktop;
        const QString target = claimCaptureTarget(QDateTime::currentDateTime());
        if (target.isEmpty())
            return;
        // Known before the watcher can see it, so a capture is never announced.
        m_known.insert(target);
        QPointer<ScreenshotStore> guard(this);
        layer->capture(target, [guard, target](std::optional<RegionCapture::Unavailable> unavailable) {
            if (guard)
                guard->captureFinished(target, unavailable);
        });
    });
}

void ScreenshotStore::captureFinished(const QString& target, const std::optional<RegionCapture::Unavailable>& unavailable)
{
    // The claim was created empty, so a size of zero means nothing was written, whether the user
    // cancelled or no capture was possible. Only the second case sends a hint.
    if (QFileInfo(target).size() == 0) {
        QFile::remove(target); // cancelled: the claim goes, nothing changes
        if (unavailable)
            emit captureUnavailable(unavailable->hint);
        return;
    }
    // Reloading first puts the new shot in the list before the editor is asked to open it.
    reload(false);
    emit editorRequested(target);
}

void ScreenshotStore::trash(const QString& path)
{
    QFile::moveToTrash(path);
    // The list is reread from the folder instead of edited, so a file that couldn't be moved stays
    // listed.
    reload(false);
}
