#pragma once

#include "Widgets/RemindersStore.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

#include <optional>

// A list chip of the Reminders tab: one reminder list with its open count.
struct ReminderChip {
    Q_GADGET
    QML_VALUE_TYPE(reminderChip)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(int count MEMBER count CONSTANT)
    Q_PROPERTY(bool on MEMBER on CONSTANT)

public:
    QString id;
    QString title;
    QColor color;
    int count = 0;
    bool on = false;
    bool operator==(const ReminderChip&) const = default;
};

// What the Reminders tab shows, worked out from the store: the shown reminders grouped by when
// they are due (a header row before each section's reminders), the list chips with their counts,
// the empty state's detail and the undo banner's title; and the calls the tab makes. Rebuilt on
// every publish of the store, the 30 s re-announce included, with "now" taken afresh each time;
// rows change one by one. The tab creates its own, so the chosen list, the status and the draft
// go with the tab.
class RemindersViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RemindersStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString listID READ listID WRITE setListID NOTIFY listIDChanged) // empty: every list
    Q_PROPERTY(bool showChips READ showChips NOTIFY shownChanged)
    Q_PROPERTY(QList<ReminderChip> chips READ chips NOTIFY shownChanged)
    Q_PROPERTY(int allCount READ allCount NOTIFY shownChanged)
    Q_PROPERTY(int shownCount READ shownCount NOTIFY shownChanged)
    Q_PROPERTY(QString emptyDetail READ emptyDetail NOTIFY listIDChanged)
    Q_PROPERTY(QString accessDetail READ accessDetail NOTIFY storeChanged)
    Q_PROPERTY(bool hasCompleted READ hasCompleted NOTIFY completedChanged)
    Q_PROPERTY(QString completedTitle READ completedTitle NOTIFY completedChanged)
    Q_PROPERTY(QString completedID READ completedID NOTIFY completedChanged)
    Q_PROPERTY(bool hasStatus READ hasStatus NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool statusOk READ statusOk NOTIFY statusChanged)

public:
    enum class Kind { Header,
                      Reminder };
    Q_ENUM(Kind)
    enum class Section { Overdue,
                         Today,
                         Upcoming,
                         Later,
                         NoDate };
    Q_ENUM(Section)

    enum Role {
        KindRole = Qt::UserRole + 1,
        SectionRole,
        HeadingRole, // the section's heading in capitals (headers)
        CountRole, // reminders in the section (headers)
        ItemIDRole,
        TitleRole,
        DueTextRole, // empty without a due date
        HasTimeRole,
        ListTitleRole,
        ColorRole,
        HighPriorityRole,
        NotesRole, // line feeds joined by spaces
        LinkRole, // the item opens an http, https or mailto link
        ShowListRole,
    };

    static constexpr int statusMs = 2500;

    explicit RemindersViewModel(QObject* parent = nullptr);

    RemindersStore* store() const { return m_store; }
    void setStore(RemindersStore* store);
    QString listID() const { return m_listID; }
    void setListID(const QString& id);

    bool showChips() const;
    QList<ReminderChip> chips() const;
    int allCount() const;
    int shownCount() const { return m_shown; }
    QString emptyDetail() const;
    QString accessDetail() const;
    bool hasCompleted() const;
    QString completedTitle() const;
    QString completedID() const;
    bool hasStatus() const { return m_status.has_value(); }
    QString statusText() const { return m_status ? m_status->message : QString(); }
    bool statusOk() const { return m_status && m_status->ok; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A chip tapped: the chosen list again clears the filter.
    Q_INVOKABLE void toggleList(const QString& id);
    // Return in the add field: the store's answer becomes the status for 2.5 s; true when added.
    Q_INVOKABLE bool add(const QString& draft);
    // The check circle, 0.45 s after the tap: false when the reminder couldn't be completed.
    Q_INVOKABLE bool complete(const QString& id);
    Q_INVOKABLE void undo();
    Q_INVOKABLE void open(const QString& id);
    // The date the draft names, as the date chip shows it; empty when it names none.
    Q_INVOKABLE QString dateChip(const QString& draft) const;
    // Places every reminder again with the time as it is now (the tab coming on screen).
    Q_INVOKABLE void refresh();

    // Tests and renders fix the clock; the status clearings fall due against it.
    void setNow(const QDateTime& now);
    QDateTime now() const;
    // Clears the status when a Return's clearing has fallen due by `at` (the timer's work).
    void expireStatus(const QDateTime& at);

signals:
    void storeChanged();
    void listIDChanged();
    void shownChanged();
    void completedChanged();
    void statusChanged();

private:
    // A reminder row points into `m_items`, the store's list shared rather than copied item by
    // item, so a rebuild copies no reminder and an unchanged row is found by its address alone.
    struct Row {
        Kind kind = Kind::Reminder;
        Section section = Section::NoDate;
        int count = 0; // headers
        const RemindersStore::Item* item = nullptr; // reminders
        QDate placedOn; // the day the due label was made for; null without a due date
        bool sameKey(const Row& other) const;
        bool operator==(const Row& other) const;
    };

    QList<Row> build(const QList<RemindersStore::Item>& items) const;
    void apply(QList<Row> rows, QList<RemindersStore::Item> items);
    std::optional<RemindersStore::Item> find(const QString& id) const;
    void armStatusTimer();

    QPointer<RemindersStore> m_store;
    QString m_listID;
    QList<Row> m_rows;
    QList<RemindersStore::Item> m_items; // what the rows point into; never written, so never detached
    int m_shown = 0;
    std::optional<QDateTime> m_fixedNow;
    std::optional<RemindersStore::AddResult> m_status;
    QList<QDateTime> m_clearAt; // one per Return, oldest first
    QTimer m_statusTimer;
};
