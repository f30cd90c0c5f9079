/*
 * Holds the latest Claude and Codex usage and signals when either changes. A refresh has two
 * independent parts: the worker's computation, one at a time, and the fetch of live limits, spaced
 * out in time. Both deliver through setters that ignore equal values. Apart from them, a clock
 * ticks only while some view is registered as shown.
 */
#include "Usage/UsageStore.h"

#include "Support/Defaults.h"
#include "Support/Fmt.h"
#include "Support/Settings/AgentSettings.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

UsageStore::UsageStore(Defaults& defaults, QObject* parent)
    : UsageStore(defaults, Options{}, parent)
{
}

UsageStore::UsageStore(Defaults& defaults, Options options, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_options(std::move(options))
    , m_worker(std::make_unique<UsageWorker>(m_options.now, m_options.zone))
    , m_network(new QNetworkAccessManager(this))
    , m_clock(new QTimer(this))
{
    m_defaults.follow(Settings::claudeLiveLimits, this, [this] { emit liveLimitsChanged(); });
    m_clock->setInterval(clockMs);
    connect(m_clock, &QTimer::timeout, this, &UsageStore::tick);
}

UsageStore::~UsageStore() = default;

QDateTime UsageStore::now() const { return m_options.now ? m_options.now() : QDateTime::currentDateTimeUtc(); }

// Repeating a view's current state does nothing, so calls needn't be balanced; a null view is
// ignored.
void UsageStore::setShown(QObject* view, bool shown)
{
    if (!view || shown == m_shownBy.contains(view))
        return;
    // A view destroyed while shown takes itself out through this connection; otherwise its entry
    // would keep the clock running.
    if (shown)
        m_shownBy.insert(view, connect(view, &QObject::destroyed, this, [this, view] { setShown(view, false); }));
    else
        disconnect(m_shownBy.take(view));
    if (m_shownBy.isEmpty()) {
        m_clock->stop();
    } else if (!m_clock->isActive()) {
        m_clock->start();
        tick(); // what shows again starts from the time it is now
    }
}

bool UsageStore::clockRunning() const { return m_clock->isActive(); }

void UsageStore::tick() { emit nowChanged(); }

bool UsageStore::liveLimits() const { return m_defaults.get(Settings::claudeLiveLimits); }

void UsageStore::start()
{
    // Only the call that starts the timer refreshes at once; while it is active, further calls do
    // nothing.
    if (m_refresh.isActive())
        return;
    refresh(false);
    m_refresh.start();
}

void UsageStore::refresh(bool force)
{
    // Even a forced call starts no second computation while one runs, but the limits part below
    // still goes ahead.
    if (!m_busy) {
        m_busy = true;
        m_worker->compute(this, [this](const ClaudeUsage& claude, const CodexUsage& codex) {
            m_busy = false;
            // The limits belong to the store: a computation never carries any.
            ClaudeUsage merged = claude;
            // Read when the result arrives, not when the computation began, so limits fetched in
            // the meantime survive.
            merged.limits = m_claude.limits;
            merged.limitsError = m_claude.limitsError;
            merged.limitsUpdated = m_claude.limitsUpdated;
            setClaude(merged);
            setCodex(codex);
            emit computed();
        });
    }

    if (liveLimits()) {
        const QDateTime at = now();
        // The time is noted before the fetch, so a failed one also waits out the interval unless
        // `force` is set.
        if (force || !m_lastLimitsFetch || m_lastLimitsFetch->secsTo(at) > limitsEverySeconds) {
            m_lastLimitsFetch = at;
            fetchClaudeLimits();
        }
    } else if (!m_claude.limits.isEmpty() || m_claude.limitsError) {
        // With live limits off, a refresh drops the limits and error still held; the token figures
        // stay.
        ClaudeUsage cleared = m_claude;
        cleared.limits.clear();
        cleared.limitsError.reset();
        setClaude(cleared);
    }
}

void UsageStore::fetchClaudeLimits()
{
    ClaudeOAuth::fetchLimits(*m_network, m_options.oauth, this, [this](const ClaudeOAuth::Limits& result) {
        // Starts from the current value to keep the computed figures. A failure sets only the
        // error, leaving the earlier limits and their time in place.
        ClaudeUsage next = m_claude;
        if (result) {
            next.limits = *result;
            next.limitsError.reset();
            next.limitsUpdated = now();
        } else {
            next.limitsError = result.error().message;
        }
        setClaude(next);
    });
}

void UsageStore::setClaude(const ClaudeUsage& value)
{
    if (value == m_claude)
        return;
    m_claude = value;
    emit claudeChanged();
}

void UsageStore::setCodex(const CodexUsage& value)
{
    if (value == m_codex)
        return;
    m_codex = value;
    emit codexChanged();
}

QString UsageStore::tokens(double count) const { return Fmt::tokens(qint64(count)); }

QString UsageStore::until(const QDateTime& date, const QDateTime& now) const { return Fmt::until(date, now); }

QString UsageStore::age(const QDateTime& date, const QDateTime& now) const
{
    const QString ago = Fmt::ago(date, now);
    // Relies on the exact text Fmt::ago returns for the present moment, so the two must change
    // together.
    return ago == u"now" ? QStringLiteral("just now") : ago + QStringLiteral(" ago");
}
