#pragma once

#include "Usage/ClaudeOAuth.h"
#include "Usage/ClaudeUsage.h"
#include "Usage/CodexUsage.h"
#include "Usage/UsageWorker.h"
#include "Support/SharedTick.h"

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class Defaults;
class QNetworkAccessManager;
class QTimer;

// The usage meter as the views see it: Claude Code's and Codex's token figures, recomputed on
// the worker's queue every 45 seconds, and Claude's plan limits, fetched only while the user
// lets it ("claudeLiveLimits") and at most every 300 seconds unless forced. Main thread only;
// publishes only values that changed.
class UsageStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(ClaudeUsage claude READ claude NOTIFY claudeChanged)
    Q_PROPERTY(CodexUsage codex READ codex NOTIFY codexChanged)
    Q_PROPERTY(bool liveLimits READ liveLimits NOTIFY liveLimitsChanged)
    // The moment the views' relative texts are worked out for ("resets in 3h 7m", "limits as of
    // 5m ago"), read afresh each time: announced every 30 seconds while a view shows them, so
    // they move on even when no figure changes.
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)
public:
    static constexpr int refreshMs = 45000; // a whole number of the shared tick's beats
    static constexpr int clockMs = 30000;
    static constexpr qint64 limitsEverySeconds = 300;

    struct Options {
        UsageWorker::Clock now; // empty: the system clock
        QTimeZone zone = QTimeZone::systemTimeZone();
        ClaudeOAuth::Options oauth;
    };

    // On the settings it reads (whether the live limits are on).
    explicit UsageStore(Defaults& defaults, QObject* parent = nullptr);
    UsageStore(Defaults& defaults, Options options, QObject* parent = nullptr);
    ~UsageStore() override;

    // Refreshes at once, then every 45 seconds for the life of the store.
    Q_INVOKABLE void start();

    // Recomputes the totals unless a computation is running, and fetches the Claude limits
    // when the live limits are on and the last fetch began over 300 seconds ago (or `force`).
    Q_INVOKABLE void refresh(bool force = false);

    const ClaudeUsage& claude() const { return m_claude; }
    const CodexUsage& codex() const { return m_codex; }
    bool busy() const { return m_busy; }
    std::optional<QDateTime> lastLimitsFetch() const { return m_lastLimitsFetch; }
    bool liveLimits() const;

    QDateTime now() const;
    // A view that shows relative texts says whether it is on screen; `now` is announced while
    // one is (a view that goes away counts as hidden).
    Q_INVOKABLE void setShown(QObject* view, bool shown);
    bool clockRunning() const;
    // Announces `now` (the clock timer's work; tests drive it directly).
    void tick();

    // Short texts for the views: "1.5K"; "3h 7m" left; "just now" or "5m ago".
    Q_INVOKABLE QString tokens(double count) const;
    Q_INVOKABLE QString until(const QDateTime& date, const QDateTime& now) const;
    Q_INVOKABLE QString age(const QDateTime& date, const QDateTime& now) const;

signals:
    void claudeChanged();
    void codexChanged();
    void liveLimitsChanged();
    void nowChanged();
    void computed(); // a computation finished (whether or not anything changed)

private:
    void fetchClaudeLimits();
    void setClaude(const ClaudeUsage& value);
    void setCodex(const CodexUsage& value);

    Defaults& m_defaults;
    Options m_options;
    std::unique_ptr<UsageWorker> m_worker;
    QNetworkAccessManager* m_network = nullptr;
    // Every fifteenth beat of the shared tick (45 s), once started.
    static_assert(refreshMs % SharedTick::BeatMs == 0);
    TickRide m_refresh{[this] { refresh(false); }, refreshMs / SharedTick::BeatMs};
    QTimer* m_clock = nullptr;
    QHash<QObject*, QMetaObject::Connection> m_shownBy; // the views on screen, until each goes
    ClaudeUsage m_claude;
    CodexUsage m_codex;
    std::optional<QDateTime> m_lastLimitsFetch;
    bool m_busy = false;
};
