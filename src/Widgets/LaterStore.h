#pragma once

#include "Support/SaveRetry.h"
#include "Support/SharedTick.h"
#include "Widgets/BrowserTabs.h"
#include "Widgets/LaterFile.h"
#include "Widgets/LaterItem.h"

#include <QFuture>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

class Defaults;
class PathWatcher;
class QNetworkAccessManager;

// The Later list of notes and links, kept in later.json. The app and `brask later` each run
// their own store on the same file: every change takes the file lock, picks up what another
// process wrote since, applies itself and writes the file, so no writer loses another's items.
class LaterStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<LaterItem> items READ items NOTIFY itemsChanged)
    Q_PROPERTY(QStringList tags READ tags NOTIFY itemsChanged)

public:
    static constexpr int TitleCharacters = 120;

    // The time items are stamped with; the wall clock when none is given.
    using Clock = std::function<QDateTime()>;

    // On the settings it reads; browser tabs are captured through the system's layer.
    explicit LaterStore(Defaults& defaults, Clock clock = {}, QObject* parent = nullptr);
    // With the layer browser tabs are captured through (tests).
    LaterStore(Defaults& defaults, Clock clock, BrowserTabs& browsers, QObject* parent = nullptr);
    // Waits for the browser work it started: that work reads the browsers through this store's
    // layer, which may go with it.
    ~LaterStore() override;

    static const QString& file() { return LaterFile::path(); }
    // The settings it reads, which the tab that shows it reads and writes too.
    Defaults& defaults() const { return m_defaults; }

    const QList<LaterItem>& items() const { return m_items; }
    QStringList tags() const;

    // Load, fetch missing titles, then follow the file (application only): its folder's watch
    // tells of a change at once, and the shared tick's check catches one the watch missed. Only a
    // started store fetches page titles: the command-line tool's store never runs an event loop,
    // and the app fetches the titles of the links it added when its check picks them up.
    void start();
    // Replace `items` from the file (a missing or undecodable file keeps them).
    Q_INVOKABLE void load();
    // False when later.json could not be written. Where later.json is a link, its target is
    // written; a later.json the user made read-only is left alone.
    bool save();
    // Whether the last change reached the file, and if not, why (a phrase to follow a colon).
    bool saved() const { return m_saved; }
    const QString& saveError() const { return m_saveError; }
    // Where a later.json that couldn't be read was copied before this store wrote a new one
    // (empty when that never happened).
    const QString& keptAside() const { return m_keptAside; }

    std::optional<LaterItem> add(const QString& text, const QString& source);
    LaterItem addLink(const QString& url, const std::optional<QString>& title, const QStringList& tags,
                      const QString& source);
    QList<LaterItem> filtered(const std::optional<QString>& tag, std::optional<LaterItem::Kind> kind,
                              const QString& query) const;
    void togglePin(const LaterItem& item);
    void remove(const LaterItem& item);
    void open(const LaterItem& item) const;
    void copy(const LaterItem& item) const;

    static QStringList tags(const QString& text);
    static QString stripTags(const QString& text);
    static std::optional<QString> asURL(const QString& text);

    // The outcome of a capture: how many tabs were saved, from which browser, or why nothing was.
    struct Capture {
        int count = 0;
        QString browser;
        QString error; // empty: saved
    };
    static constexpr int CaptureTimeoutMs = 5000;
    // Whether the browser menu can be offered at all.
    bool canCaptureTabs() const { return m_browsers.canReadTabs(); }
    // Whether this app holds the global key that moves the browser's tab here: the views name the
    // key only while it does (a Wayland session or a refused grab leaves it to someone else).
    bool keyHeld() const { return m_keyHeld; }
    void setKeyHeld(bool held);
    // Saves the browser's active tab, or every tab of its front window, as links, in the browser's
    // order at the top of the list, skipping empty, "chrome://" and "about:" pages. The browser is
    // asked off the main thread and given CaptureTimeoutMs to answer. With "laterCloseTabs" on,
    // the tabs saved are closed once the list was written; nothing is closed otherwise. The
    // future finishes on this store's thread.
    QFuture<Capture> captureFromBrowser(bool allTabs);

    // The file's check: reload when another process replaced or wrote it.
    void checkFile();

signals:
    void itemsChanged();
    // One sentence for the user about a save: why it failed ("Couldn't save later.json: the disk
    // is full."), or where a file that couldn't be read was kept before the new one replaced it.
    void notice(const QString& sentence);
    void keyHeldChanged();

private:
    // The watch of the file and its folder (the process's one inotify instance), kept on what
    // is there now: a replaced file is another file to watch.
    void watchFile();

    QDateTime now() const;
    template <typename Change>
    void edit(Change change);
    void refreshIfChanged();
    // A save that failed, tried again (SaveRetry): a failure the user was told of isn't told again.
    void saveAgain();
    void tellFailure(const QString& sentence);
    void setItems(QList<LaterItem> items);
    void fetchMissingTitles();
    void fetchTitle(const LaterItem& item);
    void fetchTitleNow(const LaterItem& item);
    void startFetch(const QUuid& id, const QUrl& url, const QString& titleBefore);
    void applyTitle(const QUuid& id, const QString& titleBefore, const QString& title);

    // What every search of the list reads, made once per list instead of once per keystroke:
    // the items' places in display order and each item's lower-cased searchable text.
    struct SearchIndex {
        QList<qsizetype> order;
        QStringList haystacks;
    };
    const SearchIndex& searchIndex() const;

    QList<LaterItem> m_items;
    std::optional<LaterFile::Stamp> m_fileModified;
    bool m_saved = true;
    bool m_keyHeld = false;
    QString m_saveError;
    // Set for a file that couldn't be read: the bytes it held, or none where it couldn't be
    // opened or read at all (then the file itself is kept aside).
    std::optional<std::optional<QByteArray>> m_unreadable;
    // The elements of the file that couldn't be read, as it holds them: kept aside before the
    // next save writes it without them.
    QByteArray m_unreadElements;
    QString m_keptAside;
    TickRide m_check{[this] { checkFile(); }};
    PathWatcher* m_watch = nullptr;
    bool m_fetchesTitles = false; // only a started store fetches
    Clock m_clock;
    QNetworkAccessManager* m_network = nullptr;
    QSet<QUuid> m_fetching;
    BrowserTabs& m_browsers;
    QList<QFuture<void>> m_browserWork; // reads and closes of tabs still running on the pool
    Defaults& m_defaults;
    mutable std::optional<SearchIndex> m_searchIndex; // dropped on every change of the list
    bool m_retrying = false;
    SaveRetry m_retry{[this] { saveAgain(); }, this};
};
