#pragma once

#include "Onboarding/Pack.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include "Onboarding/OnboardingSession.h"

// What the Permissions page needs of the rest of the application: whether the display can take
// synthetic keys (which is what "Accessibility" stands for here), and the screenshot store's opt-in.
class PermissionServices {
public:
    virtual ~PermissionServices() = default;
    virtual bool accessibilityAvailable() const = 0;
    virtual void enableScreenshots() = 0;
};

// The Permissions page: one row per permission or connection the chosen packs need, each read
// again every second while the page is shown (`tick`), and the request a row's button makes.
// Calendar and Reminders are always granted by the calendar layer; Accessibility is granted
// wherever synthetic keys work and left out where nothing could grant it.
class PermissionsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(OnboardingSession* session READ session WRITE setSession NOTIFY changed FINAL)
    Q_PROPERTY(QStringList packs READ packs WRITE setPacks NOTIFY changed FINAL)
    Q_PROPERTY(QStringList items READ items NOTIFY changed FINAL)
    Q_PROPERTY(int tick READ tick NOTIFY tickChanged FINAL)
    Q_PROPERTY(QString hookError READ hookError NOTIFY tickChanged FINAL)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged FINAL)

public:
    explicit PermissionsModel(Defaults& defaults, QObject* parent = nullptr);

    OnboardingSession* session() const { return m_session; }
    void setSession(OnboardingSession* session);
    QStringList packs() const { return Packs::rawList(m_packs); }
    void setPacks(const QStringList& raws);
    QStringList items() const;
    int tick() const { return m_tick; }
    QString hookError() const { return m_hookError; }
    bool running() const { return m_timer.isActive(); }
    void setRunning(bool on);

    Q_INVOKABLE bool granted(const QString& id) const;
    Q_INVOKABLE void request(const QString& id);
    Q_INVOKABLE static QString title(const QString& id);
    Q_INVOKABLE static QString why(const QString& id);
    Q_INVOKABLE static QString symbol(const QString& id);
    static QColor tint(const QString& id);
    Q_INVOKABLE static QString tintName(const QString& id) { return tint(id).name(QColor::HexArgb); }

signals:
    void changed();
    void tickChanged();
    void runningChanged();

private:
    void connectAgents();
    void bump();

    Defaults& m_defaults;
    QPointer<OnboardingSession> m_session;
    PackSet m_packs;
    int m_tick = 0;
    QString m_hookError;
    QTimer m_timer;
};
