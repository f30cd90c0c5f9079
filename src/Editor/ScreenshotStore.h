#pragma once

#include "Platform/Screen/RegionCapture.h"
#include "Support/VisibleText.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

class Defaults;
class PathWatcher;

// Takes an interactive picture of a screen region into a file. `done` runs once on the main
// thread when the user finished or cancelled, or with why nothing here can capture; a cancelled
// capture leaves the file as it was.
class ShotCapture {
public:
    virtual ~ShotCapture() = default;
    virtual void capture(const QString& target, RegionCapture::Done done) = 0;
};

// One recent screenshot.
struct ScreenshotShot {
    Q_GADGET
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(QString name READ shownName) // its hidden characters marked (VisibleText)
    Q_PROPERTY(QDateTime date MEMBER date)
public:
    QString path;
    QDateTime date; // birth time, else modification time
    QString name() const;
    QString shownName() const { return VisibleText::literal(name()); }
    bool operator==(const ScreenshotShot& o) const { return path == o.path && date == o.date; }
};

// The recent screenshots of the screenshot folder, newest first, with a fresh one to announce
// beside the notch and a small thumbnail each; watches the folder and starts captures. Nothing
// is listed or watched until the user turns the feature on. Lives on the main thread; only
// thumbnails are decoded elsewhere.
class ScreenshotStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ScreenshotShot> shots READ shots NOTIFY shotsChanged)
    Q_PROPERTY(ScreenshotShot fresh READ fresh NOTIFY freshChanged)
    Q_PROPERTY(bool hasFresh READ hasFresh NOTIFY freshChanged)
    Q_PROPERTY(int thumbnailCount READ thumbnailCount NOTIFY thumbnailsChanged)

public:
    using Shot = ScreenshotShot;

    struct Options {
        std::optional<QString> folder; // the screenshot folder's rule when absent
        ShotCapture* capture = nullptr; // the desktop's region capture when null
        int reloadDelayMs = 400; // after each folder event
        int freshMs = 8000; // how long a fresh shot is announced
        int captureDelayMs = 350; // lets the notch close before the capture starts
    };

    static constexpr int maxShots = 24;
    static constexpr int thumbnailPixels = 360;
    static constexpr qint64 freshSeconds = 15;

    // On the settings it reads and writes (whether screenshots are on).
    explicit ScreenshotStore(Defaults& defaults)
        : ScreenshotStore(defaults, Options{})
    {
    }
    ScreenshotStore(Defaults& defaults, const Options& options, QObject* parent = nullptr);
    ~ScreenshotStore() override;

    // The first that exists of the pictures folder's "Screenshots", the pictures folder, the
    // Desktop.
    static QString folder();
    // An oriented, scaled decode of the file, at most `maxPixel` on its longer side; null when it
    // can't be read. Safe on any thread.
    static QImage thumbnail(const QString& file, int maxPixel);
    static bool recognised(const QString& fileName);

    QString currentFolder() const;
    const QList<Shot>& shots() const { return m_shots; }
    Shot fresh() const { return m_fresh.value_or(Shot{}); }
    bool hasFresh() const { return m_fresh.has_value(); }
    const std::optional<Shot>& freshShot() const { return m_fresh; }
    QImage thumbnailOf(const QString& path) const { return m_thumbnails.value(path); }
    Q_INVOKABLE bool hasThumbnail(const QString& path) const { return m_thumbnails.contains(path); }
    int thumbnailCount() const { return int(m_thumbnails.size()); }
    bool watching() const { return m_watcher != nullptr; }

    // Whether the user turned screenshots on.
    bool enabled() const;
    Q_INVOKABLE void enable();
    void reload(bool announce, const QDateTime& now = QDateTime::currentDateTime());
    void watch();
    Q_INVOKABLE void capture();
    Q_INVOKABLE void trash(const QString& path);
    Q_INVOKABLE void clearFresh();

signals:
    void shotsChanged();
    void freshChanged();
    void thumbnailsChanged();
    void thumbnailReady(const QString& path);
    // A capture asks the notch to close first, and opens the editor on what it wrote.
    void collapseRequested();
    void editorRequested(const QString& path);
    // Nothing on this desktop can capture: the few words that say what to install.
    void captureUnavailable(const QString& hint);

private:
    void announceFresh(const Shot& shot);
    void loadThumbnail(const QString& path);
    QString claimCaptureTarget(const QDateTime& now) const;
    void captureFinished(const QString& target, const std::optional<RegionCapture::Unavailable>& unavailable);

    Defaults& m_defaults;
    Options m_options;
    QList<Shot> m_shots;
    std::optional<Shot> m_fresh;
    QHash<QString, QImage> m_thumbnails;
    QSet<QString> m_loading;
    QSet<QString> m_known;
    PathWatcher* m_watcher = nullptr;
    QTimer m_freshClear;
};

Q_DECLARE_METATYPE(ScreenshotShot)
