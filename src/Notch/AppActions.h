#pragma once

#include <QFlags>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The application's actions, one row each: the tray menu, the open notch's "…" menu, a tab's
// context menu and "halvane:" links all offer rows of this table, and the views call `perform`
// with the action itself, so no entry is ever dispatched by the text it shows.
class AppActions : public QObject {
    Q_OBJECT
public:
    enum class AppAction {
        Toggle, // open the notch, or close it when open
        Close,
        Jump, // to an agent's session, by process id (links only)
        Open, // on a tab (links only)
        ClipCycle, // starts or steps the clip cycle, for a desktop that binds its keys itself (links only)
        NewWidget,
        Welcome,
        Settings,
        WidgetsFolder,
        CheckForUpdates,
        SendFeedback,
        ReportBug,
        Quit,
        EditWithAgent,
        OpenInEditor,
        ShowInFiles,
        RunNow,
        DismissAlert,
        HideTab,
        RemoveWidget,
        ManageTabs,
        // The command bar's fixed actions that reach stores of the application.
        Capture,
        ScreenshotEditor,
        PickColor,
        GrabText,
        ScanQR,
        MakeQR,
        ToggleFocus,
    };
    Q_ENUM(AppAction)

    enum class Place { Tray = 1,
                       NotchMenu = 2,
                       TabMenu = 4,
                       Url = 8,
                       CommandBar = 16 };
    Q_DECLARE_FLAGS(Places, Place)

    struct Row {
        AppAction action;
        QString raw; // the stable key: a link's host, a log's word
        QString title; // the menu text, where the action shows in a menu
        Places places;
        // The key that performs it where it is shown: the global hot key for Toggle; for the
        // others, a key of the open notch, shown beside the entry in the notch's "…" menu.
        QString shortcut;
    };

    static const QList<Row>& table();
    static const Row& row(AppAction action);
    // The action a link's host names.
    static std::optional<AppAction> fromUrlHost(const QString& host);
    // The actions shown in a place, in menu order.
    static QList<AppAction> in(Place place);

    explicit AppActions(QObject* parent = nullptr);

    // Whether a tray host shows the tray menu; without one the open notch's "…" menu offers it.
    void setHasTray(bool has) { m_hasTray = has; }

    // Runs an action; `tabKey` names the tab of a tab menu's action.
    Q_INVOKABLE void perform(AppActions::AppAction action, const QString& tabKey = {});
    Q_INVOKABLE QString title(AppActions::AppAction action) const { return row(action).title; }
    Q_INVOKABLE QString shortcut(AppActions::AppAction action) const { return row(action).shortcut; }
    // Without a tray host, the tray's entries that the open notch's own menu lacks (the notch is
    // open already, so opening it is left out too); with one, none. Numbers, as the views' model
    // takes no list of enums.
    Q_INVOKABLE QList<int> menuEntriesWithoutTray() const;
    // The views' entry point for a tap on the closed notch.
    Q_INVOKABLE void expandFromTap() { emit expandFromTapRequested(); }
    // The views' way to a settings page ("usage").
    Q_INVOKABLE void openSettingsPage(const QString& page) { emit settingsPageRequested(page); }

signals:
    void triggered(AppActions::AppAction action, const QString& tabKey);
    void expandFromTapRequested();
    void settingsPageRequested(const QString& page);

private:
    bool m_hasTray = true;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AppActions::Places)
