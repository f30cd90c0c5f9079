/*
 * Feeds the General pane from the stored settings, the login item, the live notch, the window's
 * controller and a probe of the system. Stored settings are not cached: a setter writes to
 * Defaults, and the followers made in the constructor send the signals and, for the display and
 * full-screen rules, have the panel placed again. The launch switch, agent count and paste check
 * are kept as members. Controller, host and notch arrive through setters and may be absent, so
 * code that uses them tests for null first.
 */
#include "Settings/GeneralPaneModel.h"

#include "Platform/Keys/DesktopOffers.h"
#include "Platform/Keys/DesktopShortcut.h"

#include "Notch/ClipCycler.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchStyle.h"
#include "Platform/Keys/DesktopShortcut.h"
#include "Platform/Apps/LoginItem.h"
#include "Settings/SettingsController.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsServices.h"
#include "Support/Defaults.h"
#include "Support/Settings/NotchSettings.h"

GeneralPaneModel::GeneralPaneModel(Defaults& defaults, std::unique_ptr<LoginItemPort> loginItem, SettingsProbe& probe,
                                   QObject* parent)
    : GeneralPaneModel(defaults, *loginItem, probe, parent)
{
    // The delegated constructor has already used the item and bound m_loginItem to it, so the
    // pointer passed in must not be null. Moving the unique_ptr hands over ownership but leaves
    // the object where it is, which keeps that reference valid.
    m_ownItem = std::move(loginItem);
}

GeneralPaneModel::GeneralPaneModel(Defaults& defaults, LoginItemPort& loginItem, SettingsProbe& probe, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_loginItem(loginItem)
    , m_probe(probe)
{
    // Set directly and not through setLaunchAtLogin, which would register the item as if the user
    // had flipped the switch.
    m_launchAtLogin = m_loginItem.enabled();
    m_defaults.follow(Settings::showMediaLive, this, [this] { emit showMediaLiveChanged(); });
    m_defaults.follow(Settings::openOnHover, this, [this] {
        emit openOnHoverChanged();
        // hoverSubtitle is worded by this setting and notifies through settingsChanged, so both
        // signals are needed.
        emit settingsChanged();
    });
    m_defaults.follow(Settings::hoverDelay, this, [this] { emit hoverDelayChanged(); });
    m_defaults.follow(Settings::notchDisplay, this, [this] {
        emit notchDisplayChanged();
        emit settingsChanged();
        refreshPanel();
    });
    m_defaults.follow(Settings::hideInFullScreen, this, [this] {
        emit hideInFullScreenChanged();
        refreshPanel();
    });
    // The first readings, which refreshOverview later compares against to decide whether anything
    // changed.
    m_agents = m_probe.connectedAgents();
    m_canPaste = m_probe.canPaste();
}

// Defined here because the header only declares LoginItemPort, and the unique_ptr needs the full
// type to delete it.
GeneralPaneModel::~GeneralPaneModel() = default;

void GeneralPaneModel::setController(SettingsController* controller)
{
    if (controller == m_controller)
        return;
    // Drops every connection from the old controller to this pane; otherwise it would go on
    // refreshing the overview after being replaced.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    // The overview is drawn afresh on the window's tick, as the sidebar is.
    if (m_controller) {
        connect(m_controller, &SettingsController::agentsChanged, this, &GeneralPaneModel::refreshOverview);
        // Goes straight to overviewChanged because the widget count is read from the controller
        // each time. The agent count is cached, so agentsChanged has to go through refreshOverview
        // to read it again.
        connect(m_controller, &SettingsController::sidebarChanged, this, &GeneralPaneModel::overviewChanged);
    }
    emit controllerChanged();
}

void GeneralPaneModel::setHost(SettingsHost* host)
{
    if (host == m_host)
        return;
    m_host = host;
    // The host property has no signal of its own and shares the controller's.
    emit controllerChanged();
}

void GeneralPaneModel::setNotch(NotchModel* notch)
{
    if (notch == m_notch)
        return;
    if (m_notch)
        disconnect(m_notch, nullptr, this, nullptr);
    m_notch = notch;
    if (m_notch) {
        // Connected ahead of notchChanged: direct connections run in the order they are made, so
        // the panel is placed again before readers of the scale are told.
        connect(m_notch, &NotchModel::scaleChanged, this, &GeneralPaneModel::refreshPanel);
        connect(m_notch, &NotchModel::scaleChanged, this, &GeneralPaneModel::notchChanged);
        connect(m_notch, &NotchModel::styleChanged, this, &GeneralPaneModel::notchChanged);
        connect(m_notch, &NotchModel::heldKeysChanged, this, &GeneralPaneModel::heldKeysChanged);
        // hoverSubtitle names Ctrl+Alt+Space only while that key is held, so its text can change
        // along with the held keys.
        connect(m_notch, &NotchModel::heldKeysChanged, this, &GeneralPaneModel::settingsChanged);
    }
    // Another notch may differ in scale, style and held keys at once, so everything read through
    // it is announced.
    emit notchChanged();
    emit heldKeysChanged();
    emit settingsChanged();
}

void GeneralPaneModel::setLaunchAtLogin(bool on)
{
    if (on == m_launchAtLogin)
        return;
    m_launchAtLogin = on;
    emit launchAtLoginChanged();
    // Putting the switch back after a refusal is not a flip of the user's: it calls nothing.
    if (m_reverting)
        return;
    const auto done = on ? m_loginItem.registerItem() : m_loginItem.unregisterItem();
    if (done)
        return;
    if (m_controller)
        m_controller->setToast(QStringLiteral("Launch at login: ") + done.error().message);
    m_reverting = true;
    // Say the user turns it on and the item refuses: the member is true, enabled() gives false,
    // and this nested call stores false, signals, and returns at the m_reverting test. If
    // enabled() matches the requested state after all, the equality test ends the call and the
    // switch stays as it is.
    setLaunchAtLogin(m_loginItem.enabled());
    m_reverting = false;
}

bool GeneralPaneModel::showMediaLive() const { return m_defaults.get(Settings::showMediaLive); }

// Emits nothing itself, like the other setters that only write to Defaults; the constructor's
// follower does the signalling.
void GeneralPaneModel::setShowMediaLive(bool on) { m_defaults.set(Settings::showMediaLive, on); }

bool GeneralPaneModel::openOnHover() const { return m_defaults.get(Settings::openOnHover); }

void GeneralPaneModel::setOpenOnHover(bool on) { m_defaults.set(Settings::openOnHover, on); }

double GeneralPaneModel::hoverDelay() const { return m_defaults.get(Settings::hoverDelay); }

void GeneralPaneModel::setHoverDelay(double seconds) { m_defaults.set(Settings::hoverDelay, seconds); }

QString GeneralPaneModel::notchDisplay() const { return m_defaults.get(Settings::notchDisplay); }

void GeneralPaneModel::setNotchDisplay(const QString& display) { m_defaults.set(Settings::notchDisplay, display); }

bool GeneralPaneModel::hideInFullScreen() const { return m_defaults.get(Settings::hideInFullScreen); }

void GeneralPaneModel::setHideInFullScreen(bool on) { m_defaults.set(Settings::hideInFullScreen, on); }

// Without a notch the size reads as 1.0 and setScale does nothing.
double GeneralPaneModel::scale() const { return m_notch ? m_notch->scale() : 1.0; }

void GeneralPaneModel::setScale(double scale)
{
    // The same size again is no change: the panel isn't re-placed for it.
    if (m_notch && !qFuzzyCompare(m_notch->scale(), scale))
        m_notch->setScale(scale);
}

QString GeneralPaneModel::style() const { return m_notch ? m_notch->style() : QString(); }

void GeneralPaneModel::setStyle(const QString& style)
{
    if (m_notch)
        m_notch->setStyle(style);
}

QStringList GeneralPaneModel::styles() const
{
    QStringList ids;
    for (const NotchStyle& style : NotchStyle::all())
        ids.append(style.id);
    return ids;
}

// An id that matches no style gives an empty string.
QString GeneralPaneModel::styleName(const QString& id)
{
    for (const NotchStyle& style : NotchStyle::all())
        if (style.id == id)
            return style.title;
    return {};
}

QColor GeneralPaneModel::styleColor(const QString& id) { return NotchStyle::colorOf(id); }

QString GeneralPaneModel::hoverSubtitle() const
{
    return hoverSubtitle(openOnHover(), DesktopOffers::current().keys, toggleKeyHeld());
}

QString GeneralPaneModel::cycleSubtitle() const { return cycleSubtitle(DesktopOffers::current().keys); }

QString GeneralPaneModel::hoverSubtitle(bool openOnHover, DesktopOffers::Keys keys, bool held)
{
    // Tested before `held`, since a key the user binds in the desktop isn't one the app grabs.
    // Otherwise `held` decides: with openOnHover true and the key not held, the text is just "Or
    // click it".
    if (keys == DesktopOffers::Keys::UserBinds)
        return openOnHover ? QStringLiteral("Or click it, or press the key you bind below")
                           : QStringLiteral("Click the notch, or press the key you bind below, to open it");
    if (!held)
        return openOnHover ? QStringLiteral("Or click it") : QStringLiteral("Click the notch to open it");
    return openOnHover ? QStringLiteral("Or click it, or press Ctrl+Alt+Space")
                       : QStringLiteral("Click the notch or press Ctrl+Alt+Space to open it");
}

QString GeneralPaneModel::cycleSubtitle(DesktopOffers::Keys keys)
{
    if (keys == DesktopOffers::Keys::Own)
        return QStringLiteral("Hold Super+Shift and tap V; release to paste");
    // The desktop's binding runs a command on each press; nothing tells when the keys are let go.
    const QString steps = QStringLiteral("each press steps to an older item, and the item shown is pasted %1 s after "
                                         "the last press")
                              .arg(QString::number(ClipCycler::settleMs / 1000.0));
    if (keys == DesktopOffers::Keys::Desktop)
        return QStringLiteral("Press Super+Shift+V: ") + steps;
    return QStringLiteral("Not bound until you bind it (see Clipboard); then ") + steps;
}

QString GeneralPaneModel::displaySubtitle() const { return displaySubtitle(notchDisplay(), WaylandSession::current()); }

QString GeneralPaneModel::displaySubtitle(const QString& display, WaylandSession::Notch notch)
{
    // Only the exact text "follow" selects the moving display; any other stored value, an empty
    // one included, gets this sentence.
    if (display != QStringLiteral("follow"))
        return QStringLiteral("Stays on the built-in display");
    if (notch == WaylandSession::Notch::LayerShell)
        return QStringLiteral("Moves to the screen your pointer is on as a key or a link opens it");
    return QStringLiteral("Moves to whichever screen your pointer is on");
}

QString GeneralPaneModel::fullScreenSubtitle() const { return fullScreenSubtitle(WaylandSession::current()); }

QString GeneralPaneModel::fullScreenSubtitle(WaylandSession::Notch notch)
{
    if (notch == WaylandSession::Notch::XWayland)
        return QStringLiteral("Only over full-screen X11 apps: this desktop shows the notch over the others");
    return QStringLiteral("While a full-screen app or video is showing");
}

bool GeneralPaneModel::keysBound() const { return DesktopOffers::current().keysTaken(); }

QString GeneralPaneModel::keysNote() const { return DesktopOffers::current().toggle.note; }

QString GeneralPaneModel::keysBindLine() const { return DesktopOffers::current().toggle.bindLine; }

bool GeneralPaneModel::canAddDesktopShortcut() const { return DesktopOffers::current().toggle.canAdd; }

void GeneralPaneModel::addDesktopShortcut()
{
    // An empty string means success; anything else is the error to show. The shortcut is added
    // even without a controller, and only the toast is left out.
    const QString error = DesktopShortcut::addToGnome(DesktopShortcut::toggleCommand());
    if (m_controller)
        m_controller->setToast(error.isEmpty() ? QStringLiteral("Ctrl+Alt+Space now opens and closes the notch")
                                               : QStringLiteral("Couldn't add the shortcut: ") + error);
}

int GeneralPaneModel::widgetCount() const { return m_controller ? m_controller->widgetCount() : 0; }

QString GeneralPaneModel::agentsPill() const
{
    return m_agents > 0 ? QString::number(m_agents) + QStringLiteral(" connected") : QStringLiteral("Not connected");
}

SettingsColor::Tone GeneralPaneModel::agentsTone() const
{
    // No agents gives amber, while no widgets or no paste gives neutral.
    return m_agents > 0 ? SettingsColor::Tone::Green : SettingsColor::Tone::Amber;
}

QString GeneralPaneModel::widgetsPill() const { return QString::number(widgetCount()) + QStringLiteral(" installed"); }

SettingsColor::Tone GeneralPaneModel::widgetsTone() const
{
    return widgetCount() > 0 ? SettingsColor::Tone::Green : SettingsColor::Tone::Neutral;
}

QString GeneralPaneModel::pastePill() const { return m_canPaste ? QStringLiteral("Enabled") : QStringLiteral("Off"); }

SettingsColor::Tone GeneralPaneModel::pasteTone() const
{
    return m_canPaste ? SettingsColor::Tone::Green : SettingsColor::Tone::Neutral;
}

void GeneralPaneModel::showWelcome()
{
    if (m_host)
        m_host->showWelcome();
}

void GeneralPaneModel::go(const QString& page)
{
    if (m_controller)
        m_controller->go(page);
}

void GeneralPaneModel::refreshOverview()
{
    const int agents = m_probe.connectedAgents();
    const bool paste = m_probe.canPaste();
    // Quiet only when both readings are unchanged, so a tick that finds nothing new doesn't redraw
    // the overview.
    if (agents == m_agents && paste == m_canPaste)
        return;
    m_agents = agents;
    m_canPaste = paste;
    emit overviewChanged();
}

// Shared by changes of display, full-screen rule and scale. Layout comes first, then visibility is
// decided for the panel as placed.
void GeneralPaneModel::refreshPanel()
{
    // The controller is asked for again between the two calls: laying out may replace it.
    if (m_host)
        m_host->layoutNotch();
    // m_host is a QPointer and turns null when its object is deleted, so this second test also
    // covers a host destroyed during layoutNotch.
    if (m_host)
        m_host->updateNotchVisibility();
}
