#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// Finds the English date and time phrases of a sentence ("tomorrow at 5pm", "next friday",
// "jan 5", "on the 14th", "2026-01-05", "1/5", "at 5", "noon", "this evening", "in 3 days",
// "in 2 hours", "next week", "next month", a day and a time in either order) and the date each
// one means relative to `now`.
namespace DateRecogniser {

// Every guess the recogniser makes where the words leave a choice, in one place.
struct Defaults {
    bool pastTimeMeansTomorrow = true; // "at 5pm" typed at 6pm is tomorrow at 17:00
    bool bareWeekdayTodayIsToday = true; // "friday" typed on a Friday is today ("next friday" never),
                                         // unless its time has passed: then a week on
    int morningHour = 9;
    int afternoonHour = 15;
    int eveningHour = 18;
    int tonightHour = 20;
    int lastPmHour = 7; // an hour without am/pm: 1…7 → afternoon, 8…12 as is
};

inline constexpr Defaults defaults{};

struct Match {
    qsizetype start = 0;
    qsizetype length = 0;
    QDateTime date; // invalid when the words name no real day (feb 30)
    bool relativeTime = false; // "in N minutes/hours": a moment, not a day
    bool namesDay = false; // the words name a day ("on the 14th", "friday"), not only a time
};

QList<Match> find(const QString& text, const QDateTime& now);

} // namespace DateRecogniser
