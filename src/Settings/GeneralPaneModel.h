#pragma once

#include "Notch/NotchModel.h"
#include "Platform/Keys/DesktopOffers.h"
#include "Platform/Wayland/WaylandSession.h"
#include "Settings/SettingsColor.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsHost.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class Defaults;
class LoginItemPort;
class SettingsProbe;

// The General pane's behaviour. The launch-at-login switch starts from the login item's status
// each time the pane is made and calls the item only on a flip; a refusal shows its sentence in
// the window's toast and puts the switch back to the real status without a second call. While the
// pane exists, every change of the notch's size, display or full-screen rule (from any writer)
// re-places the panel once. Its texts follow the settings they describe.
class GeneralPaneModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(SettingsController* controller READ controller WRITE setController NOTIFY controllerChanged FINAL)
    Q_PROPERTY(SettingsHost* host READ host WRITE setHost NOTIFY controllerChanged FINAL)
    Q_PROPERTY(NotchModel* notch READ notch WRITE setNotch NOTIFY notchChanged FINAL)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged FINAL)
    Q_PROPERTY(bool showMediaLive READ showMediaLive WRITE setShowMediaLive NOTIFY showMediaLiveChanged FINAL)
    Q_PROPERTY(bool openOnHover READ openOnHover WRITE setOpenOnHover NOTIFY openOnHoverChanged FINAL)
    Q_PROPERTY(double hoverDelay READ hoverDelay WRITE setHoverDelay NOTIFY hoverDelayChanged FINAL)
    Q_PROPERTY(QString notchDisplay READ notchDisplay WRITE setNotchDisplay NOTIFY notchDisplayChanged FINAL)
    Q_PROPERTY(bool hideInFullScreen READ hideInFullScreen WRITE setHideInFullScreen NOTIFY hideInFullScreenChanged FINAL)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY notchChanged FINAL)
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY notchChanged FINAL)
    Q_PROPERTY(QStringList styles READ styles CONSTANT FINAL)
    Q_PROPERTY(QString hoverSubtitle READ hoverSubtitle NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QString cycleSubtitle READ cycleSubtitle CONSTANT FINAL)
    Q_PROPERTY(QString displaySubtitle READ displaySubtitle NOTIFY settingsChanged FINAL)
    Q_PROPERTY(QString fullScreenSubtitle READ fullScreenSubtitle CONSTANT FINAL)
    // Where the desktop owns the global keys (Wayland): what the keys group says, a line for the
    // desktop's configuration, and whether the app can add the binding itself.
    Q_PROPERTY(QString keysNote READ keysNote CONSTANT FINAL)
    Q_PROPERTY(QString keysBindLine READ keysBindLine CONSTANT FINAL)
    Q_PROPERTY(bool canAddDesktopShortcut READ canAddDesktopShortcut CONSTANT FINAL)
    // Whether the combinations the keys group lists are bound in this session; where they aren't
    // the rows show no key caps.
    Q_PROPERTY(bool keysBound READ keysBound CONSTANT FINAL)
    // Whether the app holds the notch's key and Later's (a grab another program beat it to, or
    // none taken yet, holds nothing): a key that isn't held shows no key caps.
    Q_PROPERTY(bool toggleKeyHeld READ toggleKeyHeld NOTIFY heldKeysChanged FINAL)
    Q_PROPERTY(bool laterKeyHeld READ laterKeyHeld NOTIFY heldKeysChanged FINAL)
    Q_PROPERTY(QString agentsPill READ agentsPill NOTIFY overviewChanged FINAL)
    Q_PROPERTY(SettingsColor::Tone agentsTone READ agentsTone NOTIFY overviewChanged FINAL)
    Q_PROPERTY(QString widgetsPill READ widgetsPill NOTIFY overviewChanged FINAL)
    Q_PROPERTY(SettingsColor::Tone widgetsTone READ widgetsTone NOTIFY overviewChanged FINAL)
    Q_PROPERTY(QString pastePill READ pastePill NOTIFY overviewChanged FINAL)
    Q_PROPERTY(SettingsColor::Tone pasteTone READ pasteTone NOTIFY overviewChanged FINAL)
public:
    // On the user's settings, a login item and the checks of the system it runs on.
    GeneralPaneModel(Defaults& defaults, LoginItemPort& loginItem, SettingsProbe& probe, QObject* parent = nullptr);
    // The same, owning its login item (the app's, in the window).
    GeneralPaneModel(Defaults& defaults, std::unique_ptr<LoginItemPort> loginItem, SettingsProbe& probe,
                     QObject* parent = nullptr);
    ~GeneralPaneModel() override;

    SettingsController* controller() const { return m_controller; }
    void setController(SettingsController* controller);
    SettingsHost* host() const { return m_host; }
    void setHost(SettingsHost* host);
    NotchModel* notch() const { return m_notch; }
    void setNotch(NotchModel* notch);

    bool launchAtLogin() const { return m_launchAtLogin; }
    void setLaunchAtLogin(bool on);

    // The settings the pane edits, as every writer left them.
    bool showMediaLive() const;
    void setShowMediaLive(bool on);
    bool openOnHover() const;
    void setOpenOnHover(bool on);
    double hoverDelay() const;
    void setHoverDelay(double seconds);
    QString notchDisplay() const;
    void setNotchDisplay(const QString& display);
    bool hideInFullScreen() const;
    void setHideInFullScreen(bool on);

    double scale() const;
    void setScale(double scale);
    QString style() const;
    void setStyle(const QString& style);
    QStringList styles() const;
    Q_INVOKABLE QString styleName(const QString& id);
    Q_INVOKABLE QColor styleColor(const QString& id);

    QString hoverSubtitle() const;
    QString displaySubtitle() const;
    // What the clipboard key does on this desktop.
    QString cycleSubtitle() const;
    // Pure: the same texts for whoever takes the app's keys, which decides whether the
    // combinations shown are bound (the app's own grabs, the shortcuts portal) or wait for the
    // user to bind a key, and whether the app holds the notch's key (`held`): one it couldn't
    // take isn't offered.
    static QString hoverSubtitle(bool openOnHover, DesktopOffers::Keys keys, bool held);
    static QString cycleSubtitle(DesktopOffers::Keys keys);
    // Pure: what the display setting does where the notch lives as `notch`: a layer surface
    // learns where the pointer is only as the notch opens by a key or a link.
    static QString displaySubtitle(const QString& display, WaylandSession::Notch notch);
    QString fullScreenSubtitle() const;
    // Through XWayland the notch sees X full-screen windows alone, and is drawn over the others.
    static QString fullScreenSubtitle(WaylandSession::Notch notch);

    bool keysBound() const;
    bool toggleKeyHeld() const { return m_notch && m_notch->toggleKeyHeld(); }
    bool laterKeyHeld() const { return m_notch && m_notch->laterKeyHeld(); }
    QString keysNote() const;
    QString keysBindLine() const;
    bool canAddDesktopShortcut() const;
    // Adds the toggle key to the desktop's shortcuts; the outcome shows in the window's toast.
    Q_INVOKABLE void addDesktopShortcut();

    int widgetCount() const;
    QString agentsPill() const;
    SettingsColor::Tone agentsTone() const;
    QString widgetsPill() const;
    SettingsColor::Tone widgetsTone() const;
    QString pastePill() const;
    SettingsColor::Tone pasteTone() const;

    Q_INVOKABLE void showWelcome();
    // Goes to another page of the window (the overview rows).
    Q_INVOKABLE void go(const QString& page);

public slots:
    // Reads the agents and the paste keys again (the overview is drawn afresh).
    void refreshOverview();

signals:
    void controllerChanged();
    void notchChanged();
    void launchAtLoginChanged();
    void showMediaLiveChanged();
    void openOnHoverChanged();
    void hoverDelayChanged();
    void notchDisplayChanged();
    void hideInFullScreenChanged();
    void settingsChanged();
    void heldKeysChanged();
    void overviewChanged();

private:
    void refreshPanel();

    std::unique_ptr<LoginItemPort> m_ownItem;
    Defaults& m_defaults;
    LoginItemPort& m_loginItem;
    SettingsProbe& m_probe;
    QPointer<SettingsController> m_controller;
    QPointer<SettingsHost> m_host;
    QPointer<NotchModel> m_notch;
    bool m_launchAtLogin = false;
    bool m_reverting = false;
    int m_agents = 0;
    bool m_canPaste = false;
};
