#pragma once

#include "Support/SaveRetry.h"
#include "Widgets/ClipItem.h"

#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <optional>

class ClipboardService;
class Defaults;
class QClipboard;

// The clipboard history: plain-text copies of the CLIPBOARD selection (never the X11 PRIMARY
// selection, which changes on every highlight), newest first, at most 50, kept in clipboard.json.
// A copy is looked at when the desktop hands it over (whatever window has focus, however busy the
// main thread was) or Qt hears of it at once; without either, every 0.6 s.
class ClipboardStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<ClipItem> items READ items NOTIFY itemsChanged)

public:
    // Name of the front application at the moment of a copy; none when there is no front window.
    using FrontApp = std::function<std::optional<QString>()>;
    // The time a copy is stamped with; empty: the system clock.
    using Clock = std::function<QDateTime()>;

    static constexpr int Limit = 50;
    static constexpr int MaxCharacters = 5000;
    static constexpr int PollMs = 600;
    // Past this, clipboard.json is no history this store wrote (its 50 copies of at most 5000
    // characters take under 2 MB even escaped): it is set aside unread (StoredList::read).
    static constexpr qint64 MaxFileBytes = 16LL * 1024 * 1024;

    // Marker types that keep a copy out of the history (password managers, transient data).
    static const QSet<QString>& skipTypes();

    // On the user's settings, following the desktop's clipboard.
    explicit ClipboardStore(Defaults& defaults, FrontApp frontApp = {}, Clock clock = {}, QObject* parent = nullptr);
    ClipboardStore(Defaults& defaults, ClipboardService& service, FrontApp frontApp = {}, Clock clock = {},
                   QObject* parent = nullptr);

    const QList<ClipItem>& items() const { return m_items; }

    // Loads clipboard.json and starts watching the clipboard: by the copies the desktop hands
    // over, else by the announcements of each change where Qt hears of them, else by the poll.
    // Called once.
    Q_INVOKABLE void start();

    // A store beside the running application (the command-line renders): it shows and follows
    // the history but never writes clipboard.json, which the application owns. Set before start().
    Q_INVOKABLE void setLookOnly(bool on) { m_lookOnly = on; }

    Q_INVOKABLE void copy(const ClipItem& item) { copy(item, false); }
    // With `primaryToo`, the PRIMARY selection holds the text as well, for the programs that
    // paste from it (where the system has one).
    void copy(const ClipItem& item, bool primaryToo);
    Q_INVOKABLE void remove(const ClipItem& item);
    Q_INVOKABLE void clear();

    // One look at the clipboard (an announced change or the poll's timer calls it; tests call it
    // directly).
    void poll();

    // Returns once every change so far is in clipboard.json (tests; the store's end waits too).
    void waitForSaved() { m_writer.waitForDone(); }

signals:
    void itemsChanged();
    // One sentence for the user when the history can't be saved ("Couldn't save clipboard.json:
    // the disk is full."): sent once, and again only after a save has landed since.
    void notice(const QString& sentence);

private:
    // Takes a copy into the history unless a filter keeps it out.
    void record(const QStringList& formats, const QByteArray& passwordHint, const QString& fullText, bool ours);
    void setItems(QList<ClipItem> items);
    void save();
    // Writes the newest history handed over until none waits: a burst of copies is saved as its
    // last state, never as a queue of every state in between. On the writer's thread.
    void writeWaiting();
    // The result of a save, on the store's thread: `failure` empty when it landed.
    void saved(const QString& failure);
    QDateTime now() const;
    static bool concealed(const QStringList& formats, const QByteArray& passwordHint);

    Defaults& m_defaults;
    ClipboardService& m_service;
    QClipboard* m_clipboard = nullptr;
    FrontApp m_frontApp;
    Clock m_clock;
    QList<ClipItem> m_items;
    qint64 m_changes = 0; // CLIPBOARD changes counted so far
    qint64 m_lastChange = 0; // the change last looked at
    std::optional<QString> m_ownText; // what copy() last put on the clipboard
    QTimer m_timer{this}; // the poll, only where changes aren't announced
    bool m_announced = false; // Qt hears of each change of the selection
    bool m_dataControl = false; // the desktop hands over every copy and takes ours
    bool m_lookOnly = false;
    bool m_saveFailing = false; // the last save failed, and the user was told
    // Set for a history file that couldn't be read: the bytes it held, or none where it couldn't
    // be opened or read at all (then the file itself is kept aside).
    std::optional<std::optional<QByteArray>> m_unreadable;
    // The history's elements that couldn't be read, as the file holds them: kept aside before the
    // first save writes it without them.
    QByteArray m_unreadElements;
    // One thread, so the writes land in the order they were made. A flush to the disk can take a
    // loaded disk a few hundred milliseconds, which the main thread mustn't wait for: the clip
    // cycler pastes right after its copy-back, and the notch keeps drawing.
    QThreadPool m_writer;
    QMutex m_waitingLock;
    std::optional<QByteArray> m_waiting; // the newest history not yet handed to the disk
    bool m_writing = false; // a writer task runs, and takes m_waiting before it ends
    SaveRetry m_retry{[this] { save(); }, this};
};
