#pragma once

#include "Platform/Calendar/ICalEdit.h"
#include "Support/SharedTick.h"
#include "Widgets/ReminderParse/ReminderParser.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class CalendarWatcher;
struct RemindersLoad;

// The user's open reminders from the iCalendar collections (Platform/Calendar/Calendars.h): every
// incomplete to-do of every list in one order, grouped into sections by due date, with the
// overdue count, the reminder due right now, complete with a short undo window, snooze and open.
// Lives on the main thread; files are read off it and the newest load wins.
class RemindersStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool authorized READ authorized NOTIFY authorizedChanged)
    Q_PROPERTY(bool denied READ denied NOTIFY authorizedChanged)
    Q_PROPERTY(int overdueCount READ overdueCount NOTIFY changed)

public:
    struct Item {
        QString id; // the to-do's UID
        QString title;
        std::optional<QDateTime> due;
        bool hasTime = false;
        QString list;
        QString listID;
        QColor color;
        int priority = 0; // 0 none, 1 highest … 9 lowest
        std::optional<QString> notes;
        std::optional<QUrl> url;
        bool operator==(const Item&) const = default;
    };

    struct List {
        QString id; // the collection folder's name
        QString title;
        QColor color;
        bool operator==(const List&) const = default;
    };

    enum class Section { overdue,
                         today,
                         upcoming,
                         later,
                         noDate };
    static QList<Section> allSections();
    static QString raw(Section section); // also its heading: "Overdue", "Next 7 days", …

    using Parsed = ReminderParsed;

    struct AddResult {
        bool ok = false;
        QString message;
    };

    explicit RemindersStore(QString root, QObject* parent = nullptr);
    RemindersStore();
    ~RemindersStore() override;

    const QString& root() const { return m_root; }
    const QList<Item>& items() const { return m_items; }
    const QList<List>& lists() const { return m_lists; }
    bool authorized() const { return m_authorized; }
    bool denied() const { return false; }
    const std::optional<Item>& justCompleted() const { return m_justCompleted; }

    Q_INVOKABLE void start();
    Q_INVOKABLE void requestAccess();
    void load();

    static bool order(const Item& a, const Item& b);
    // The instants `section` compares a due date with, in milliseconds since the epoch: worked
    // out once for a whole list, so sorting thousands of items converts no date to local time.
    struct DayBounds {
        explicit DayBounds(const QDateTime& now);
        qint64 now = 0;
        qint64 today = 0; // the first instant of today, local time
        qint64 tomorrow = 0; // … of tomorrow
        qint64 inEightDays = 0; // … of the eighth day from today
    };
    static Section section(const Item& item, const QDateTime& now = QDateTime::currentDateTime());
    static Section section(const Item& item, const DayBounds& bounds);
    int overdueCount(const QDateTime& now = QDateTime::currentDateTime()) const;
    std::optional<Item> dueNow(const QDateTime& now = QDateTime::currentDateTime()) const;

    // False when the reminder's file couldn't be written: the reminder stays open and listed.
    bool complete(const Item& item, const QDateTime& now = QDateTime::currentDateTime());
    void undoComplete(const QDateTime& now = QDateTime::currentDateTime());
    void snooze(const Item& item, int minutes, const QDateTime& now = QDateTime::currentDateTime());
    void open(const Item& item);

    static Parsed parse(const QString& text, const QDateTime& now = QDateTime::currentDateTime());
    AddResult add(const QString& text, const std::optional<QString>& listID = std::nullopt,
                  const QDateTime& now = QDateTime::currentDateTime());

    // For tests and for the command-line renderer: how long the undo window stays open.
    void setUndoWindow(int ms) { m_undoTimer.setInterval(ms); }

signals:
    // A reminder's link or file to open; the app hands it to the desktop's default handler.
    void openRequested(const QUrl& url);
    void itemsChanged();
    void listsChanged();
    void justCompletedChanged();
    void authorizedChanged();
    void changed(); // items changed, or time passed: sections, badges and dueNow follow
    void loaded(); // a load was published (or found nothing new)

private:
    void publish(const RemindersLoad& result);
    void setJustCompleted(std::optional<Item> item);
    QString defaultListPath();
    bool rewrite(const QString& path, const std::function<Result<QByteArray>(const QByteArray&)>& edit,
                 const char* what);

    QString m_root;
    QList<Item> m_items;
    QList<List> m_lists;
    bool m_authorized = false;
    std::optional<Item> m_justCompleted;
    std::optional<ICalEdit::Due> m_undoDue; // the DUE a recurring completion moved away from
    QString m_undoFile; // the file of the reminder in the undo window
    QHash<QString, QString> m_files; // item id → its .ics file
    QStringList m_todoLists; // ids of the lists that hold to-dos, by title
    quint64 m_generation = 0;
    quint64 m_published = 0; // the generation of the load last published
    QTimer m_undoTimer;
    // Every tenth beat of the shared tick (30 s).
    TickRide m_tick{[this] { emit changed(); }, 10};
    std::unique_ptr<CalendarWatcher> m_watcher;
};
