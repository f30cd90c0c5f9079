#pragma once

#include "Widgets/CalendarStore.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include <optional>

// One event row of the Today tab, with its texts worked out for the moment it was built.
struct TodayRow {
    Q_GADGET
    QML_VALUE_TYPE(todayRow)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString startText MEMBER startText CONSTANT)
    Q_PROPERTY(QString endText MEMBER endText CONSTANT)
    Q_PROPERTY(QString timeText MEMBER timeText CONSTANT)
    Q_PROPERTY(bool allDay MEMBER allDay CONSTANT)
    Q_PROPERTY(bool live MEMBER live CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(bool hasJoin MEMBER hasJoin CONSTANT)
    Q_PROPERTY(QUrl joinURL MEMBER joinURL CONSTANT)

public:
    QString id;
    QString title;
    QString startText; // short time, or "All day"
    QString endText; // empty for an all-day event
    QString timeText;
    bool allDay = false;
    bool live = false;
    QColor color;
    bool hasJoin = false;
    QUrl joinURL;
    bool operator==(const TodayRow&) const = default;
};

// The rows of the Today tab from the calendar store: at most 12 events, so a short list of
// records, rebuilt with "now" taken afresh on every store publish and each appearance.
class TodayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CalendarStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QList<TodayRow> rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString accessDetail READ accessDetail NOTIFY storeChanged)

public:
    explicit TodayModel(QObject* parent = nullptr);

    CalendarStore* store() const { return m_store; }
    void setStore(CalendarStore* store);
    const QList<TodayRow>& rows() const { return m_rows; }
    QString accessDetail() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void join(const QUrl& url);

    static QList<TodayRow> rows(const QList<CalendarStore::Event>& events, const QDateTime& now);
    void setNow(const QDateTime& now);

signals:
    void storeChanged();
    void rowsChanged();

private:
    QPointer<CalendarStore> m_store;
    QList<TodayRow> m_rows;
    std::optional<QDateTime> m_fixedNow;
};
