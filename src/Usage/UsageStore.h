#pragma once

#include "Usage/ClaudeOAuth.h"
#include "Usage/ClaudeUsage.h"
#include "Usage/CodexUsage.h"
#include "Usage/UsageWorker.h"

#include <QDateTime>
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
public:
    static constexpr int refreshMs = 45000;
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

    // Short texts for the views: "1.5K", "3h 7m", "5m".
    Q_INVOKABLE QString tokens(double count) const;
    Q_INVOKABLE QString until(const QDateTime& date) const;
    Q_INVOKABLE QString ago(const QDateTime& date) const;

signals:
    void claudeChanged();
    void codexChanged();
    void liveLimitsChanged();
    void computed(); // a computation finished (whether or not anything changed)

private:
    void fetchClaudeLimits();
    void setClaude(const ClaudeUsage& value);
    void setCodex(const CodexUsage& value);
    QDateTime now() const;

    Defaults& m_defaults;
    Options m_options;
    std::unique_ptr<UsageWorker> m_worker;
    QNetworkAccessManager* m_network = nullptr;
    QTimer* m_timer = nullptr;
    ClaudeUsage m_claude;
    CodexUsage m_codex;
    std::optional<QDateTime> m_lastLimitsFetch;
    bool m_busy = false;
};
