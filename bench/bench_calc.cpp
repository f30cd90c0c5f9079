// Median time of one Calc::answer over 10,000 mixed lines (goal: under 20 µs).
#include "Widgets/Calc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <vector>

// Builds 10,000 short lines from a dozen templates, runs each through Calc::answer and prints the
// median and 95th percentile in microseconds. The US English default locale is set before the
// first line is answered. Each call is timed on its own, so a few slow ones hardly move the
// median. The exit code is 0 whether or not the goal is met.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QStringList kinds = {"%1 + %2 * 3", "(%1 - %2) / 7", "%1% of %2", "%1 + 15%",
                               "%1 is what % of %2", "%1 km to mi", "%1 kg in lbs", "sqrt(%1) + %2^2",
                               "%1 usd to eur", "hello %1", "%1,000.5*%2", "-%1 c to f"};
    QStringList lines;
    // Plain replacement leaves lone percent signs alone: i = 2 gives "3% of 4", i = 3 gives "4 +
    // 15%".
    for (int i = 0; i < 10'000; ++i)
        lines << QString(kinds[i % kinds.size()]).replace(QStringLiteral("%1"), QString::number(i % 997 + 1)).replace(QStringLiteral("%2"), QString::number(i % 113 + 2));
    for (const QString& l : lines.mid(0, 200)) // warm the caches
        Calc::answer(l);
    std::vector<qint64> ns;
    ns.reserve(size_t(lines.size()));
    int answered = 0;
    QElapsedTimer t;
    for (const QString& l : lines) {
        t.start();
        answered += Calc::answer(l).has_value();
        ns.push_back(t.nsecsElapsed());
    }
    std::sort(ns.begin(), ns.end());
    std::printf("Calc.answer: %d lines, %d answered, median %.2f µs, p95 %.2f µs (goal: median under 20 µs)\n",
                int(lines.size()), answered, double(ns[ns.size() / 2]) / 1000.0, double(ns[ns.size() * 95 / 100]) / 1000.0);
    return 0;
}
