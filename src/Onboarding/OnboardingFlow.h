#pragma once

#include "Onboarding/Pack.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "Onboarding/OnboardingSession.h"

// One pack as the packs step shows it.
struct PackInfo {
    Q_GADGET
    Q_PROPERTY(QString raw MEMBER raw CONSTANT FINAL)
    Q_PROPERTY(QString title MEMBER title CONSTANT FINAL)
    Q_PROPERTY(QString subtitle MEMBER subtitle CONSTANT FINAL)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT FINAL)
    Q_PROPERTY(QString tint READ tintName CONSTANT FINAL)
    Q_PROPERTY(QStringList tabKeys MEMBER tabKeys CONSTANT FINAL)
public:
    QString raw;
    QString title;
    QString subtitle;
    QString symbol;
    QColor tint;
    QStringList tabKeys;
    QString tintName() const { return tint.name(QColor::HexArgb); }
    bool operator==(const PackInfo&) const = default;
};

// The welcome window's state: the step shown, the direction of the last move and the packs
// chosen so far. Each window gets its own from the session, so every opening starts at step 0
// from the saved packs. Leaving the packs step forward and finishing put the packs into effect;
// the window going away for any reason marks onboarding done.
class OnboardingFlow : public QObject {
    Q_OBJECT
    Q_PROPERTY(OnboardingSession* session READ session WRITE setSession NOTIFY sessionChanged FINAL)
    Q_PROPERTY(int step READ step NOTIFY stepChanged FINAL)
    Q_PROPERTY(bool forward READ forward NOTIFY stepChanged FINAL)
    Q_PROPERTY(int lastStep READ lastStep CONSTANT FINAL)
    Q_PROPERTY(QStringList packs READ packs WRITE setPacks NOTIFY packsChanged FINAL)
    Q_PROPERTY(QStringList chosenTabs READ chosenTabs NOTIFY packsChanged FINAL)
    // Colours reach the views as "#AARRGGBB" names: the module's type information has no QColor.
    Q_PROPERTY(QStringList wallpaper READ wallpaperNames NOTIFY packsChanged FINAL)
    Q_PROPERTY(QString tint READ tintName NOTIFY tintChanged FINAL)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY tintChanged FINAL)
    Q_PROPERTY(QStringList allPacks READ allPacks CONSTANT FINAL)

public:
    explicit OnboardingFlow(Defaults& defaults, QObject* parent = nullptr);

    OnboardingSession* session() const { return m_session; }
    void setSession(OnboardingSession* session);

    int step() const { return m_step; }
    bool forward() const { return m_forward; }
    int lastStep() const { return kLastStep; }
    QStringList packs() const { return Packs::rawList(m_packs); }
    void setPacks(const QStringList& raws);
    PackSet packSet() const { return m_packs; }
    QStringList chosenTabs() const;
    QList<QColor> wallpaper() const { return Packs::wallpaper(m_packs); }
    QColor tint() const;
    QString tintName() const { return tint().name(QColor::HexArgb); }
    QStringList wallpaperNames() const;
    bool canContinue() const { return m_step != 1 || !m_packs.empty(); }
    static QStringList allPacks();
    // One pack as the cards show it.
    Q_INVOKABLE static PackInfo info(const QString& raw);

    Q_INVOKABLE bool has(const QString& raw) const;
    Q_INVOKABLE void toggle(const QString& raw);
    // Leaves the current step forward; on the packs step with nothing chosen it does nothing.
    Q_INVOKABLE void next();
    Q_INVOKABLE void go(int index);
    Q_INVOKABLE void back();
    // A tap on a step dot: only earlier steps can be reached that way.
    Q_INVOKABLE void dotTapped(int index);
    Q_INVOKABLE void finish(bool openNotch);
    // The window left the screen, for whatever reason.
    Q_INVOKABLE void closed();

    static constexpr int kLastStep = 5;

signals:
    void sessionChanged();
    void stepChanged();
    void packsChanged();
    void tintChanged();
    // The flow is over: the window closes itself.
    void closeRequested();

private:
    void applyPacks();

    Defaults& m_defaults;
    QPointer<OnboardingSession> m_session;
    int m_step = 0;
    bool m_forward = true;
    PackSet m_packs;
};
