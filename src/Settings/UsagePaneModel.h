#pragma once

#include <QObject>
#include <QString>

class Defaults;
class UsageStore;

// The AI Usage pane: the "Live plan limits" switch. Every change of the setting while the pane
// shows, in either direction and by any writer, forces one usage refresh, so turning it on
// fetches the limits at once and turning it off drops them at once; showing the pane doesn't.
class UsagePaneModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool liveLimits READ liveLimits WRITE setLiveLimits NOTIFY liveLimitsChanged FINAL)
    Q_PROPERTY(QString note READ note CONSTANT FINAL)

public:
    UsagePaneModel(UsageStore& usage, Defaults& defaults, QObject* parent = nullptr);

    bool liveLimits() const { return m_liveLimits; }
    void setLiveLimits(bool on);
    // Names the host the login is sent to: the one the usage meter calls.
    static QString note();

signals:
    void liveLimitsChanged();

private:
    UsageStore& m_usage;
    Defaults& m_defaults;
    bool m_liveLimits;
};
