// Later tab search figures: with 5,000 items in the list, the time of one keystroke in the tab's
// field, typed and erased letter by letter: the store's filtered list, its tags for the chips,
// and the update of the shown rows. Goal: p99 under 5 ms. Each keystroke's time on the CPU is
// printed beside its wall time: on a loaded machine the wall time also counts the waits for a core.
// Runs in its own temporary HOME.
#include "Widgets/LaterItem.h"
#include "Widgets/LaterStore.h"
#include "Widgets/LaterTabModel.h"
#include "PrivateHome.h"
#include "Support/Defaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int Items = 5000;

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

QList<LaterItem> items()
{
    static const char* words[] = {"project", "alpha", "meeting", "notes", "recipe", "article", "budget", "travel"};
    QList<LaterItem> out;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-400);
    for (int i = 0; i < Items; ++i) {
        LaterItem item;
        item.id = QUuid::createUuid();
        item.created = start.addSecs(i * 600);
        item.pinned = i % 97 == 0;
        item.tags = {QStringLiteral("tag%1").arg(i % 40), QString::fromLatin1(words[i % 8])};
        const QString title = QStringLiteral("%1 %2 number %3").arg(words[i % 8], words[(i / 8) % 8]).arg(i);
        item.title = title;
        if (i % 3 == 0) {
            item.kind = LaterItem::Kind::Link;
            item.url = QStringLiteral("https://site%1.example.com/page/%2").arg(i % 50).arg(i);
        } else {
            item.text = title + QStringLiteral("\nsome more text for the note #") + item.tags.first();
        }
        out << item;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    usePrivateHome(home);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QDir().mkpath(QFileInfo(LaterStore::file()).path());
    QFile file(LaterStore::file());
    if (!file.open(QIODevice::WriteOnly) || file.write(encodeLaterItems(items())) < 0)
        return 1;
    file.close();

    LaterStore store{Defaults::shared()};
    store.load();
    LaterTabModel tab;
    tab.setStore(&store);
    if (tab.rowCount() != Items) {
        std::fprintf(stderr, "loaded %d items\n", tab.rowCount());
        return 1;
    }

    std::vector<double> samples;
    std::vector<double> cpuSamples;
    const QStringList queries{QStringLiteral("project alpha"), QStringLiteral("site7.example"), QStringLiteral("zzz")};
    for (int round = 0; round < 5; ++round)
        for (const QString& query : queries) {
            QString draft;
            auto keystroke = [&] {
                QElapsedTimer timer;
                const double cpuStart = threadCpuMs();
                timer.start();
                tab.setDraft(draft);
                const auto chips = tab.chips();
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                samples.push_back(ms);
                cpuSamples.push_back(threadCpuMs() - cpuStart);
                return chips.size();
            };
            for (const QChar c : query) {
                draft += c;
                keystroke();
            }
            while (!draft.isEmpty()) {
                draft.chop(1);
                keystroke();
            }
        }

    std::printf("Later search, %d items, %zu keystrokes: median %.2f ms, p99 %.2f ms, max %.2f ms "
                "(goal: p99 under 5 ms); on the CPU: median %.2f ms, p99 %.2f ms\n",
                Items, samples.size(), percentile(samples, 0.5), percentile(samples, 0.99),
                *std::max_element(samples.begin(), samples.end()), percentile(cpuSamples, 0.5),
                percentile(cpuSamples, 0.99));
    return 0;
}
