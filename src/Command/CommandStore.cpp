/*
 * Turns the typed query into the rows of the command bar and carries out the chosen one. Each
 * refresh settles the answer first, then ranks a newly fetched catalogue against the stored use
 * counts and hands the result to the row model. A currency answer begins as a placeholder row; its
 * callback later swaps that one row without ranking again. Choosing an entry feeds the use counts
 * that the next ranking reads.
 */
#include "Command/CommandStore.h"

#include "Command/CommandCatalog.h"
#include "Command/CommandHost.h"
#include "Command/CommandResultList.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Settings/CommandSettings.h"
#include "Widgets/Calc.h"
#include "Widgets/Currency.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// Also serves as a marker: updateAnswer() and copyAnswer() compare against it to tell a waiting
// answer from a settled one.
const QString kPending = QStringLiteral("\u2026");

} // namespace

CommandStore::CommandStore(Defaults& defaults, HostSource host, Clock clock, QObject* parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_clock(std::move(clock))
    , m_defaults(defaults)
    , m_rows(new CommandResultList(this))
{
}

// Inside a destructor the virtual call reaches this class's own version, never an override.
CommandStore::~CommandStore() { cancelPending(); }

const QList<CommandItem>& CommandStore::results() const { return m_rows->items(); }

void CommandStore::setQuery(const QString& query)
{
    const bool changed = query != m_query;
    m_query = query;
    if (changed)
        emit queryChanged();
    refresh();
}

void CommandStore::setSelected(int index)
{
    if (m_selected == index)
        return;
    m_selected = index;
    emit selectedChanged();
}

void CommandStore::open(const QString& query)
{
    setQuery(query);
    setSelected(0);
    if (!m_isOpen) {
        m_isOpen = true;
        emit isOpenChanged();
    }
    refresh();
}

void CommandStore::close()
{
    if (m_isOpen) {
        m_isOpen = false;
        emit isOpenChanged();
    }
    setQuery(QString());
    cancelPending();
    // Cleared last, because the refresh that setQuery() has just run hands this memo to the
    // catalogue again.
    m_content.clear();
}

void CommandStore::toggle()
{
    if (m_isOpen)
        close();
    else
        open(QString());
}

void CommandStore::move(int step)
{
    const int n = count();
    if (n == 0)
        return;
    // C++ keeps the sign of a remainder, hence the added n: with 5 rows, step -1 from row 0 gives
    // -1, then 4, and row 4 is selected.
    setSelected(((m_selected + step) % n + n) % n);
}

void CommandStore::runSelected() { runAt(m_selected); }

void CommandStore::runAt(int index)
{
    if (index < 0 || index >= count())
        return;
    run(results().at(index));
}

void CommandStore::run(const CommandItem& item)
{
    // Kept apart from the list, which closing rebuilds.
    const CommandItem entry = item;
    // Recorded before closing, so the refresh inside close() already ranks with this use counted.
    remember(entry.id);
    close();
    if (entry.perform)
        entry.perform();
}

void CommandStore::refresh()
{
    const QString q = CommandRanking::prepareQuery(m_query);
    updateAnswer(q);
    const QList<CommandItem> catalog = CommandCatalog::catalog(m_host ? m_host() : nullptr, !q.isEmpty(), &m_content);
    // The empty query ranks by group and use alone.
    static const QList<CommandRanking::Prepared> none;
    const QList<CommandRanking::Prepared>& prepared = q.isEmpty() ? none : m_prepared.prepare(catalog);
    QList<CommandItem> list = CommandRanking::rank(catalog, prepared, q, usage(), nowSeconds());
    // Added after ranking, so no score can move the answer from row 0, the row selected below.
    if (m_answer)
        list.prepend(*m_answer);
    m_rows->setItems(list);
    emit resultsChanged();
    setSelected(0);
    emit refreshed();
}

void CommandStore::cancelPending()
{
    if (m_conversion) {
        m_conversion->cancel();
        // updateAnswer() takes a set pointer for a conversion still asking, so it can't stay set
        // after a cancel.
        m_conversion = nullptr;
    }
}

void CommandStore::updateAnswer(const QString& q)
{
    // A refresh of the same query keeps its answer, and a conversion still asking keeps asking:
    // opening refreshes twice, and a second request would race the first one's abort.
    if (m_answer && m_answer->subtitle == q && (m_conversion || m_answer->title != kPending))
        return;
    cancelPending();
    m_answer.reset();
    if (q.isEmpty())
        return;
    if (const auto currency = Currency::currencyQuery(q)) {
        m_answer = answerItem(kPending, q);
        m_conversion = CurrencyConversion::start(currency->amount, currency->from, currency->to, this,
                                                 [this, q](const QString& text) { answerArrived(text, q); });
        return;
    }
    const auto result = Calc::answer(q);
    // Text that evaluates to itself adds no row: a result of "42" for the query "42" would only
    // repeat it.
    if (!result || *result == q)
        return;
    m_answer = answerItem(*result, q);
}

void CommandStore::answerArrived(const QString& text, const QString& q)
{
    // With the pointer empty and the title no longer the placeholder, later refreshes of the same
    // query keep this answer, a failure text included.
    m_conversion = nullptr;
    m_answer = answerItem(text, q);
    const QList<CommandItem>& list = results();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).group == CommandItem::Group::Answer) {
            // Only this row changes, so the order and the highlight stay as they are.
            m_rows->replace(i, *m_answer);
            emit resultsChanged();
            return;
        }
}

CommandItem CommandStore::answerItem(const QString& text, const QString& q) const
{
    CommandItem item;
    item.id = QStringLiteral("answer");
    item.group = CommandItem::Group::Answer;
    item.title = text;
    item.subtitle = q;
    item.symbol = QStringLiteral("equal.circle.fill");
    item.tint = CommandCatalog::tint(QStringLiteral("orange"));
    item.hint = QStringLiteral("Copy");
    // The text is captured by value because run() closes the bar first, which resets m_answer. The
    // QPointer covers an item that outlives the store.
    item.perform = [store = QPointer<const CommandStore>(this), text] {
        if (store)
            store->copyAnswer(text);
    };
    return item;
}

void CommandStore::copyAnswer(const QString& text) const
{
    // Neither a pending conversion nor a failed one has a number to copy.
    if (text == kPending || text == Currency::unavailable)
        return;
    // Only the number is copied, without its unit or grouping commas: "1,234.50 EUR" becomes
    // "1234.50". The flash below still shows the full text.
    const QStringList pieces = text.split(u' ', Qt::SkipEmptyParts);
    QString copied = pieces.isEmpty() ? text : pieces.first();
    copied.remove(u',');
    if (auto* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(copied);
    }
    CommandHost* host = m_host ? m_host() : nullptr;
    if (NotchModel* model = host ? host->model() : nullptr)
        model->flash(QStringLiteral("equal.circle.fill"), text, QStringLiteral("Copied"), 2);
}

void CommandStore::remember(const QString& id)
{
    // Every answer shares this one id, so a count couldn't tell one sum from another.
    if (id == QLatin1String("answer"))
        return;
    CommandRanking::Usage counts = usage();
    CommandRanking::record(counts, id, nowSeconds());
    m_defaults.set(Settings::commandUsage, CommandRanking::usageToJson(counts));
}

// Read as it is used, so that the counts of another writer (the app's other command bar, a
// hand edit) count too and are never written over.
CommandRanking::Usage CommandStore::usage() const
{
    return CommandRanking::usageFromJson(m_defaults.get(Settings::commandUsage));
}

double CommandStore::nowSeconds() const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    // Dividing as a double keeps the fraction: 1500 ms becomes 1.5 s.
    return double(now.toMSecsSinceEpoch()) / 1000.0;
}
