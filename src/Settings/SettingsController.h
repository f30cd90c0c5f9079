#pragma once

#include "Settings/SettingsColor.h"
#include "Settings/SettingsPage.h"

#include "Custom/CustomWidgetStore.h"
#include "Support/SharedTick.h"

#include <QList>
#include <QPointer>
#include <QObject>
#include <QStringList>
#include <QUrl>

class Defaults;
class SettingsProbe;
class SettingsScheduler;

// The settings window's state: the current page (the `settingsPage` setting, so a write from
// anywhere switches it), Back and Forward history, the sidebar's search and rows with their
// badges, the header's pill, the footer and the short message at the bottom (the toast). The
// history, search and toast live as long as the window; the page outlives it.
class SettingsController : public QObject {
    Q_OBJECT
    // The current page's raw value; a value that names no page shows General.
    Q_PROPERTY(QString page READ page WRITE go NOTIFY pageChanged FINAL)
    Q_PROPERTY(QString title READ title NOTIFY pageChanged FINAL)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY pageChanged FINAL)
    Q_PROPERTY(QUrl paneSource READ paneSource NOTIFY pageChanged FINAL)
    Q_PROPERTY(QString pillText READ pillText NOTIFY pillChanged FINAL)
    Q_PROPERTY(SettingsColor::Tone pillTone READ pillTone NOTIFY pillChanged FINAL)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY historyChanged FINAL)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY historyChanged FINAL)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged FINAL)
    // The sidebar top to bottom: a group header as "#" and its text, a page as its raw value.
    Q_PROPERTY(QStringList sidebarRows READ sidebarRows NOTIFY sidebarChanged FINAL)
    Q_PROPERTY(QString toast READ toast WRITE setToast NOTIFY toastChanged FINAL)
    // The user's widgets, counted for the Tabs & Widgets badge.
    Q_PROPERTY(CustomWidgetStore* widgetStore READ widgetStore WRITE setWidgetStore NOTIFY widgetStoreChanged FINAL)
    Q_PROPERTY(int agentsConnected READ agentsConnected NOTIFY agentsChanged FINAL)
    Q_PROPERTY(QString footerText READ footerText NOTIFY agentsChanged FINAL)
    Q_PROPERTY(QString version READ version CONSTANT FINAL)
public:
    // On the user's settings, the checks of the system it runs on and the loop it runs in.
    SettingsController(Defaults& defaults, SettingsProbe& probe, SettingsScheduler& scheduler, QObject* parent = nullptr);

    SettingsPage::Page current() const;
    QString page() const { return SettingsPage::raw(current()); }
    // Shows `raw`'s page (General for a raw value that names no page); recorded in the history.
    Q_INVOKABLE void go(const QString& raw);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    bool canGoBack() const { return !m_back.isEmpty(); }
    bool canGoForward() const { return !m_forward.isEmpty(); }
    QList<SettingsPage::Page> backStack() const { return m_back; }
    QList<SettingsPage::Page> forwardStack() const { return m_forward; }

    QString title() const { return SettingsPage::title(current()); }
    QString subtitle() const { return SettingsPage::subtitle(current()); }
    // The pane file under Settings/Panes of the views, and its URL when the build has it.
    static QString paneFile(SettingsPage::Page page);
    QUrl paneSource() const;

    QString pillText() const;
    SettingsColor::Tone pillTone() const;

    QString search() const { return m_search; }
    void setSearch(const QString& search);
    QStringList sidebarRows() const;
    Q_INVOKABLE static QString pageTitle(const QString& raw);
    Q_INVOKABLE static QString pageSymbol(const QString& raw);
    // The sidebar row's badge, or an empty text.
    Q_INVOKABLE QString badge(const QString& raw) const;

    QString toast() const { return m_toast; }
    void setToast(const QString& toast);

    CustomWidgetStore* widgetStore() const { return m_widgetStore; }
    void setWidgetStore(CustomWidgetStore* store);
    int widgetCount() const { return m_widgetCount; }
    void setWidgetCount(int count);
    int agentsConnected() const { return m_agents; }
    QString footerText() const;
    QString version() const;

public slots:
    // Counts the connected agents again (on the shared tick while the window is open).
    void refresh();

signals:
    void pageChanged();
    void pillChanged();
    void historyChanged();
    void searchChanged();
    void sidebarChanged();
    void toastChanged();
    void agentsChanged();
    void widgetStoreChanged();
    // A page change: the detail column goes back to its top.
    void scrollToTop();

private:
    void pageStored();
    void step(QList<SettingsPage::Page>& from, QList<SettingsPage::Page>& to);
    QString storedRaw() const;

    Defaults& m_defaults;
    SettingsProbe& m_probe;
    SettingsScheduler& m_scheduler;
    QString m_raw; // the stored value as last seen
    QList<SettingsPage::Page> m_back;
    QList<SettingsPage::Page> m_forward;
    bool m_movingThroughHistory = false;
    QString m_search;
    QString m_toast;
    QPointer<CustomWidgetStore> m_widgetStore;
    int m_widgetCount = 0;
    int m_agents = 0;
    bool m_cursorAvailable = false;
    bool m_canPaste = false;
    TickRide m_tick{[this] { refresh(); }};
};
