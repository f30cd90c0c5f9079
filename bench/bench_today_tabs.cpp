// One system sample (goal: under 0.5 ms); the reminders view-model rebuilt for 5,000 open
// reminders in 20 lists, and the parse of a growing draft per keystroke (goal: under 2 ms each),
// so typing and the 30 s re-announce never stall the notch. Medians.
#include "Platform/Calendar/Calendars.h"
#include "Platform/Calendar/ICalEdit.h"
#include "Support/AtomicFile.h"
#include "Views/Reminders/RemindersViewModel.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/SystemStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

template <class Work>
double medianMs(int runs, Work work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work(i);
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

void makeReminders(const QString& root, const QDateTime& now)
{
    for (int list = 0; list < 20; ++list) {
        const auto c = Calendars::create(root, QStringLiteral("list%1").arg(list), QStringLiteral("List %1").arg(list));
        for (int i = 0; i < 250; ++i) {
            const QString uid = QStringLiteral("todo-%1-%2").arg(list).arg(i);
            std::optional<ICalEdit::Due> due;
            if (i % 4)
                due = ICalEdit::Due{now.addSecs(3600 * (i - 125)), i % 2 == 0};
            AtomicFile::write(c->path + u'/' + Calendars::fileNameFor(uid),
                              ICalEdit::newTodo(uid, QStringLiteral("Reminder %1").arg(i), due, now));
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    SystemStore system;
    system.update();
    std::printf("system sample: %.3f ms (median of 200; goal < 0.5 ms)\n", medianMs(200, [&](int) { system.update(); }));

    QTemporaryDir root;
    const QDateTime now = QDateTime::currentDateTime();
    makeReminders(root.path(), now);
    RemindersStore store(root.path());
    QEventLoop loop;
    QObject::connect(&store, &RemindersStore::loaded, &loop, &QEventLoop::quit);
    store.requestAccess();
    loop.exec();
    RemindersViewModel vm;
    vm.setStore(&store);
    // Each rebuild a minute later, as the re-announce does; every tenth an hour on, so rows move.
    const double rebuild = medianMs(50, [&](int i) { vm.setNow(now.addSecs(i % 10 ? 60 * i : 3600 * i)); });
    std::printf("reminders view-model rebuild, %lld reminders: %.3f ms (median of 50; goal < 2 ms)\n",
                qlonglong(store.items().size()), rebuild);

    const QString draft = QStringLiteral("Call bank about the mortgage tomorrow at 5pm, bring the papers");
    const double parse = medianMs(int(draft.size()), [&](int i) { (void)RemindersStore::parse(draft.left(i + 1), now); });
    std::printf("parse per keystroke: %.3f ms (median over %lld keystrokes; goal < 2 ms)\n", parse, qlonglong(draft.size()));
    return 0;
}
