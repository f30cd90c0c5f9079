// Command bar figures: one refresh per keystroke while 200 queries are typed one character at a
// time.
// 1. A synthetic catalogue of 10,000 entries (the real mix of groups, realistic texts) ranked
//    per keystroke. Goals: median under 2,000 µs, p99 under 4,000 µs. Also shown: the same with
//    the entries' texts prepared anew on every keystroke.
// 2. A busy user's real catalogue (about 240 entries: tabs, actions, gallery, 20 widgets,
//    40 clips, 60 Later items, 60 reminders) through the store, catalogue build included.
//    Goal: median under 100 µs.
// Beside them, `fzf --filter` on the same lines (process start included), when fzf is there.
// Runs in its own temporary HOME.
#include "Command/CommandCatalog.h"
#include "Command/CommandHost.h"
#include "Command/CommandRanking.h"
#include "Command/CommandStore.h"
#include "Notch/AppActions.h"
#include "Notch/NotchModel.h"
#include "Custom/CustomWidgetStore.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/RemindersStore.h"
#include "PrivateHome.h"

#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using Group = CommandItem::Group;

// Both the catalogue and the queries draw from this list by index. Adding, removing or moving a
// word changes what the fixed seeds pick, so figures from before and after such a change don't
// compare.
const QStringList kWords = {
    "invoice",
    "meeting",
    "notes",
    "project",
    "release",
    "design",
    "review",
    "budget",
    "travel",
    "photo",
    "screenshot",
    "report",
    "server",
    "deploy",
    "query",
    "kitchen",
    "garden",
    "recipe",
    "weather",
    "stocks",
    "python",
    "rust",
    "agent",
    "claude",
    "codex",
    "music",
    "podcast",
    "article",
    "paper",
    "draft",
    "convert",
    "compress",
    "merge",
    "resize",
    "video",
    "audio",
    "color",
    "timer",
    "focus",
    "calendar",
    "café",
    "naïve",
    "Zürich",
    "München",
    "façade",
    "日本語",
    "emoji 😀",
    "résumé",
    "Ångström",
    "crème",
};
const QStringList kHosts = {"github.com", "news.ycombinator.com", "example.org", "wikipedia.org", "arxiv.org"};

// Both figures are in microseconds.
struct Timing {
    double median = 0;
    double p99 = 0;
};

// Takes its own copy because it sorts. It needs at least one sample. With 200 samples the median
// is the one at index 100 and the p99 the one at index 198.
Timing timing(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    // The cap at the last index matters once p reaches 1, where the product equals the size.
    const auto at = [&](double p) { return us[std::min(us.size() - 1, size_t(p * double(us.size())))]; };
    return {at(0.5), at(0.99)};
}

// Words are drawn independently, so one can repeat. Zero words give an empty string and leave the
// generator where it was.
QString phrase(QRandomGenerator& rng, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << kWords.at(int(rng.bounded(kWords.size())));
    return out.join(u' ');
}

// The groups in the proportions of a busy catalogue: content dominates.
QList<CommandItem> synthetic(int count)
{
    // The fixed seed gives the same entries on every run. The order of the draws below is part of
    // that: one more draw changes all later texts.
    QRandomGenerator rng(42);
    // The entries take these 14 slots in turn, so a group's share is its number of slots: clips
    // and Later items get three in 14 each.
    const QList<Group> mix = {Group::Tab, Group::Action, Group::Action, Group::Agent, Group::Widget, Group::Gallery,
                              Group::Clip, Group::Clip, Group::Clip, Group::Later, Group::Later, Group::Later,
                              Group::Reminder, Group::Reminder};
    QList<CommandItem> items;
    for (int i = 0; i < count; ++i) {
        CommandItem item;
        item.group = mix.at(i % mix.size());
        item.id = QStringLiteral("item:%1").arg(i);
        // Titles have two to seven words; a clip gets eight more below, so 10 to 15.
        item.title = phrase(rng, 2 + int(rng.bounded(6)));
        if (item.group == Group::Clip)
            item.title += QStringLiteral(" ") + phrase(rng, 8);
        item.subtitle = item.group == Group::Later ? QStringLiteral("Later \u00b7 ") + kHosts.at(i % kHosts.size())
                                                   : CommandItem::groupTitle(item.group);
        // Between none and three words, so some entries have no keywords at all.
        item.keywords = phrase(rng, int(rng.bounded(4)));
        items << item;
    }
    return items;
}

// 200 queries: words and word pieces of the catalogue's vocabulary, a few sums and misses.
QStringList queries()
{
    // Seeded anew on each call, so every caller types the same 200 queries and their timings can
    // be compared.
    QRandomGenerator rng(7);
    QStringList out;
    while (out.size() < 200) {
        const QString word = kWords.at(int(rng.bounded(kWords.size()))).toLower();
        // Each pass adds one query, so the size steps through the five shapes and each comes up 40
        // times.
        switch (out.size() % 5) {
        case 0: out << word; break;
        // The start of two words, as in "inv me" for invoice and meeting.
        case 1: out << word.left(3) + QStringLiteral(" ") + kWords.at(int(rng.bounded(kWords.size()))).left(2); break;
        // None of the words contains "zqx", so this shape stands for a miss.
        case 2: out << QStringLiteral("zqx") + word.left(2); break;
        // The first and last letter of a word: invoice gives "ie".
        case 3: out << QString(word.at(0)) + word.at(word.size() - 1); break;
        default: out << word.left(4); break;
        }
    }
    return out;
}

// With `prepareEach`, every keystroke also prepares the entries' texts anew, as the store's
// refresh does with its catalogue.
std::vector<double> typedSynthetic(const QList<CommandItem>& catalog, bool prepareEach)
{
    std::vector<double> us;
    // The ids are ones that synthetic() hands out, so ranking has usage to look up for two of the
    // entries.
    const CommandRanking::Usage usage{{"item:3", {4, 0}}, {"item:40", {2, 0}}};
    // Prepared before any clock starts and in the catalogue's order, since rank() gets both lists
    // together.
    QList<CommandRanking::Prepared> once;
    for (const CommandItem& item : catalog)
        once << CommandRanking::prepare(item);
    for (const QString& query : queries())
        for (int n = 1; n <= query.size(); ++n) {
            QElapsedTimer timer;
            timer.start();
            // Preparing the query happens on every keystroke in either mode, so it is inside the
            // timed part.
            const QString q = CommandRanking::prepareQuery(query.left(n));
            QList<CommandRanking::Prepared> prepared;
            if (prepareEach) {
                prepared.reserve(catalog.size());
                for (const CommandItem& item : catalog)
                    prepared << CommandRanking::prepare(item);
            }
            const QList<CommandItem> ranked = CommandRanking::rank(catalog, prepareEach ? prepared : once, q, usage, 1e9);
            // The clock is read before the size check, which therefore costs the sample nothing.
            us.push_back(double(timer.nsecsElapsed()) / 1e3);
            if (ranked.size() > CommandRanking::queryLimit)
                std::printf("ranked too many\n");
        }
    return us;
}

// Owns the stores and hands out plain pointers to them, so it has to outlive whatever takes them.
// In main() it is declared before the CommandStore and is therefore destroyed after it.
class BusyHost final : public CommandHost {
public:
    explicit BusyHost(const QString& calendars)
        : remindersStore(calendars)
    {
    }
    NotchModel notch{Defaults::shared()};
    AppActions appActions;
    ClipboardStore clips{Defaults::shared()};
    LaterStore laterStore{Defaults::shared()};
    CustomWidgetStore widgets{Defaults::shared()};
    RemindersStore remindersStore;
    NotchModel* model() override { return &notch; }
    AppActions* actions() override { return &appActions; }
    ClipboardStore* clipboard() override { return &clips; }
    LaterStore* later() override { return &laterStore; }
    CustomWidgetStore* custom() override { return &widgets; }
    RemindersStore* reminders() override { return &remindersStore; }
};

// 20 widget folders and 60 reminders in one list, as a busy user has them.
void fill(BusyHost& host, const QString& calendars, QRandomGenerator& rng)
{
    for (int i = 0; i < 20; ++i) {
        const QString dir = Paths::widgets() + QStringLiteral("/w%1").arg(i);
        QDir().mkpath(dir);
        AtomicFile::write(dir + QStringLiteral("/widget.json"),
                          QJsonDocument(QJsonObject{{"title", phrase(rng, 2)}, {"entry", "run.sh"}}).toJson());
    }
    // The scan comes after the folders are written, so that it can find them.
    host.widgets.scan();
    const QString list = calendars + QStringLiteral("/home");
    QDir().mkpath(list);
    for (int i = 0; i < 60; ++i)
        AtomicFile::write(list + QStringLiteral("/r%1.ics").arg(i),
                          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:r" + QByteArray::number(i)
                              + "\r\nSUMMARY:" + phrase(rng, 4).toUtf8() + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    // The loop runs until the reminders are loaded, or for five seconds if that signal doesn't
    // come. Both quits are tied to the loop, so a timer still pending when this function returns
    // does nothing.
    QEventLoop loop;
    QObject::connect(&host.remindersStore, &RemindersStore::loaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // Reading the lists needs access first, as the app asks for it when the store starts.
    host.remindersStore.requestAccess();
    loop.exec();
}

// Counts what setQuery() does before it returns. No events are processed between keystrokes, so
// work left to the event loop would not show in these figures.
std::vector<double> typedReal(CommandStore& store)
{
    std::vector<double> us;
    for (const QString& query : queries())
        for (int n = 1; n <= query.size(); ++n) {
            QElapsedTimer timer;
            timer.start();
            store.setQuery(query.left(n));
            us.push_back(double(timer.nsecsElapsed()) / 1e3);
        }
    return us;
}

// fzf on the same lines, one process per keystroke (its real cost from a launcher).
std::optional<Timing> typedFzf(const QList<CommandItem>& catalog, const QString& folder)
{
    const QString fzf = QStandardPaths::findExecutable(QStringLiteral("fzf"));
    // Without fzf there is no result, and report() leaves that part of its line out.
    if (fzf.isEmpty())
        return std::nullopt;
    // One line per entry, with its title, keywords and subtitle. The text is built once, outside
    // the timed part.
    QByteArray lines;
    for (const CommandItem& item : catalog)
        lines += (item.title + u' ' + item.keywords + u' ' + item.subtitle).toUtf8() + '\n';
    std::vector<double> us;
    const QStringList all = queries();
    for (int i = 0; i < 40; ++i) // 40 of the queries: each keystroke starts a process
        for (int n = 1; n <= all[i].size(); ++n) {
            QProcess process;
            QElapsedTimer timer;
            timer.start();
            // Query and option form a single argument and no shell is involved, so a space in the
            // query needs no quoting.
            process.start(fzf, {QStringLiteral("--filter=") + all[i].left(n)});
            process.write(lines);
            // Closing the input tells fzf that the list is complete; without it, it would go on
            // waiting for more lines.
            process.closeWriteChannel();
            process.waitForFinished();
            us.push_back(double(timer.nsecsElapsed()) / 1e3);
        }
    Q_UNUSED(folder)
    return timing(us);
}

// Only prints the goals beside the figures; main() decides whether they are met.
void report(const char* what, int entries, const Timing& t, const std::optional<Timing>& fzf, double goalMedian,
            double goalP99)
{
    std::printf("%s (%d entries): median %.0f µs, p99 %.0f µs (goals %.0f / %.0f µs)", what, entries, t.median, t.p99,
                goalMedian, goalP99);
    if (fzf)
        std::printf("; fzf --filter: median %.0f µs, p99 %.0f µs", fzf->median, fzf->p99);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // Comes before the application and the first use of Defaults::shared(), so that settings and
    // stores land in the temporary folder.
    usePrivateHome(home);
    // Qt picks its platform when the application object is built, so this has to be set earlier.
    // It lets the bench run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QList<CommandItem> big = synthetic(10'000);
    const Timing bigTiming = timing(typedSynthetic(big, false));
    report("synthetic catalogue, texts prepared once", int(big.size()), bigTiming, typedFzf(big, home.path()), 2000, 4000);
    // Shown for comparison only; it has no part in the exit code.
    const Timing bigPrepared = timing(typedSynthetic(big, true));
    std::printf("the same, texts prepared on every keystroke: median %.0f µs, p99 %.0f µs\n", bigPrepared.median,
                bigPrepared.p99);

    const QString calendars = home.path() + QStringLiteral("/calendars");
    BusyHost host(calendars);
    QRandomGenerator rng(3);
    fill(host, calendars, rng);
    for (int i = 0; i < 40; ++i) {
        QGuiApplication::clipboard()->setText(phrase(rng, 12));
        // Polled after each text, because the clipboard holds just one: a single poll at the end
        // would find only the last.
        host.clips.poll();
    }
    for (int i = 0; i < 60; ++i)
        host.laterStore.add(phrase(rng, 5) + QStringLiteral(" #") + kWords.at(i % 10), QStringLiteral("bench"));
    CommandStore store(Defaults::shared(), [&] { return &host; });
    // A first query before the timed ones, so that the cost of the store's first refresh stays out
    // of the samples.
    store.setQuery(QStringLiteral("a"));
    // Built separately for the entry count and for fzf's lines; the timing itself goes through the
    // store.
    const QList<CommandItem> real = CommandCatalog::catalog(&host, true);
    const Timing realTiming = timing(typedReal(store));
    report("busy user's catalogue, catalogue build included", int(real.size()), realTiming, typedFzf(real, home.path()),
           100, 200);
    // Both synthetic figures and the busy catalogue's median decide the exit code. The busy
    // catalogue's p99 is printed beside its goal but not counted here.
    const bool met = bigTiming.median < 2000 && bigTiming.p99 < 4000 && realTiming.median < 100;
    return met ? 0 : 1;
}
