/*
 * Turns the calendar store's events into display rows for QML. Setting a store, a store publish or
 * a fixed time leads to refresh(), which rebuilds the whole list through the static rows() and
 * emits rowsChanged only when the result differs from the list held.
 */
#include "Views/Today/TodayModel.h"

#include "Platform/Calendar/Calendars.h"
#include "Support/Fmt.h"
#include "Support/ModelHelpers.h"
#include "Support/VisibleText.h"
#include "Widgets/TodayText.h"

#include <QDesktopServices>

TodayModel::TodayModel(QObject* parent)
    : QObject(parent)
{
}

void TodayModel::setStore(CalendarStore* store)
{
    if (!ModelHelpers::relink(this, m_store, store))
        return;
    if (m_store) {
        connect(m_store, &CalendarStore::eventsChanged, this, &TodayModel::refresh);
        // accessDetail reads denied() and notifies through storeChanged, so a change of
        // authorization is passed on as that signal.
        connect(m_store, &CalendarStore::authorizedChanged, this, &TodayModel::storeChanged);
    }
    emit storeChanged();
    refresh();
}

void TodayModel::setNow(const QDateTime& now)
{
    // Once set, this moment replaces the clock in each later refresh().
    m_fixedNow = now;
    refresh();
}

QString TodayModel::accessDetail() const
{
    if (m_store && m_store->denied())
        return QStringLiteral("Calendar access is off. Check that %1 can be read.").arg(Fmt::tildeHome(Calendars::root()));
    return QStringLiteral("Allow calendar access to see today's meetings and join with one click.");
}

QList<TodayRow> TodayModel::rows(const QList<CalendarStore::Event>& events, const QDateTime& now)
{
    QList<TodayRow> result;
    for (const CalendarStore::Event& event : events) {
        TodayRow row;
        row.id = event.id;
        row.title = VisibleText::shown(event.title);
        row.allDay = event.allDay;
        row.startText = event.allDay ? QStringLiteral("All day") : Fmt::shortTime(event.start);
        row.endText = event.allDay ? QString() : Fmt::shortTime(event.end);
        row.timeText = TodayText::timeText(event, now);
        row.live = TodayText::live(event, now);
        row.color = event.color;
        row.hasJoin = event.joinURL.has_value();
        // Without a link this is an empty QUrl, which join() ignores as invalid.
        row.joinURL = event.joinURL.value_or(QUrl());
        result << row;
    }
    return result;
}

void TodayModel::refresh()
{
    QList<TodayRow> next = m_store ? rows(m_store->events(), m_fixedNow.value_or(QDateTime::currentDateTime())) : QList<TodayRow>();
    // Rows compare field by field, so a passing minute counts as a change only if it alters a text
    // or the live flag.
    if (next == m_rows)
        return;
    m_rows = std::move(next);
    emit rowsChanged();
}

void TodayModel::join(const QUrl& url)
{
    if (url.isValid())
        QDesktopServices::openUrl(url);
}
