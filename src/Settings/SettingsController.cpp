/*
 * Holds the state of the settings window: the current page with its back and forward history, the
 * status pill, the sidebar, the search and the toast. The stored page setting is the source of
 * truth. Navigation only writes it, and pageStored, called when it changes, updates the cached
 * page, the history and the views, so a change made elsewhere takes the same path. Agent, cursor
 * and paste states are cached from the probe, and refresh signals only when one of them differs.
 * Defaults, probe and scheduler are held by reference and must outlive this object.
 */
#include "Settings/SettingsController.h"

#include "Support/BraskVersion.h"
#include "Settings/SettingsServices.h"
#include "Support/Defaults.h"
#include "Support/Settings/AppSettings.h"

#include <QFile>

using SettingsPage::Page;

namespace {

// Where the views' module keeps its files.
const QString kPanes = QStringLiteral("/qt/qml/Halvane/Settings/Panes/");

} // namespace

SettingsController::SettingsController(Defaults& defaults, SettingsProbe& probe, SettingsScheduler& scheduler,
                                       QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_probe(probe)
    , m_scheduler(scheduler)
    , m_raw(storedRaw())
{
    m_defaults.follow(Settings::settingsPage, this, [this] { pageStored(); });
    // Settings that can't be saved are told once: as the window opens, or as it starts.
    const auto tellFailure = [this] {
        if (const QString why = m_defaults.saveFailure(); !why.isEmpty())
            setToast(why);
    };
    connect(&m_defaults, &Defaults::saveFailureChanged, this, tellFailure);
    // Called once by hand after connecting, because a failure that already exists would send no
    // signal.
    tellFailure();
    m_agents = m_probe.connectedAgents();
    m_cursorAvailable = m_probe.cursorAvailable();
    m_canPaste = m_probe.canPaste();
    // Only while the window is open (it goes with the window), on the shared tick.
    m_tick.start();
}

QString SettingsController::storedRaw() const { return m_defaults.get(Settings::settingsPage); }

// A stored word that names no page shows the general page.
Page SettingsController::current() const { return SettingsPage::fromRaw(m_raw).value_or(Page::general); }

void SettingsController::go(const QString& raw)
{
    // An unknown name is written as the general page, so only valid names are stored from here.
    const Page page = SettingsPage::fromRaw(raw).value_or(Page::general);
    m_defaults.set(Settings::settingsPage, SettingsPage::raw(page));
}

void SettingsController::goBack() { step(m_back, m_forward); }

void SettingsController::goForward() { step(m_forward, m_back); }

// Moves one page between the two stacks, whose last entry is the nearest. With back [general,
// tabs] while agents shows, going back leaves [general], puts agents on the forward stack and
// stores tabs.
void SettingsController::step(QList<Page>& from, QList<Page>& to)
{
    if (from.isEmpty())
        return;
    const Page target = from.takeLast();
    to.append(current());
    emit historyChanged();
    const QString raw = SettingsPage::raw(target);
    // Writing the stored value is no change: no observer would see it and clear the flag.
    if (storedRaw() == raw)
        return;
    // Raised before the write so that pageStored finds it set and doesn't record this move as a
    // new visit, which would clear the forward stack.
    m_movingThroughHistory = true;
    m_defaults.set(Settings::settingsPage, raw);
}

void SettingsController::pageStored()
{
    const QString now = storedRaw();
    // A move through history goes on even if the page looks unchanged, because its flag still has
    // to be cleared.
    if (now == m_raw && !m_movingThroughHistory)
        return;
    // The cached page is replaced before any signal, as the getters the views call depend on it.
    const QString before = std::exchange(m_raw, now);
    if (m_movingThroughHistory) {
        // The stacks were already adjusted in step.
        m_movingThroughHistory = false;
    } else if (const auto old = SettingsPage::fromRaw(before)) {
        // An ordinary visit makes the page just left the nearest one back and drops the forward
        // pages. If the earlier word named no page, the history stays as it was.
        m_back.append(*old);
        m_forward.clear();
        emit historyChanged();
    }
    // Asked again here so the clipboard pill is current as soon as its page opens.
    m_canPaste = m_probe.canPaste();
    emit pageChanged();
    emit pillChanged();
    emit scrollToTop();
    setSearch({});
    // Needed apart from setSearch, which returns without a signal when the search is already
    // empty.
    emit sidebarChanged(); // the selected row
}

QString SettingsController::paneFile(Page page)
{
    static const char* const names[] = {"General", "Tabs", "Agents", "Usage", "Clipboard", "Later", "About"};
    // The enum's number is the index, so the names must stand in the order of Page and a new page
    // needs an entry here. Page::tabs gives "TabsPane.qml".
    return QString::fromLatin1(names[static_cast<int>(page)]) + QStringLiteral("Pane.qml");
}

QUrl SettingsController::paneSource() const
{
    const QString path = kPanes + paneFile(current());
    // QFile takes resource paths with a leading colon, while the returned URL needs the qrc
    // scheme. A pane that isn't built in gives an empty URL.
    if (!QFile::exists(QLatin1Char(':') + path))
        return {};
    return QUrl(QStringLiteral("qrc:") + path);
}

QString SettingsController::pillText() const
{
    switch (current()) {
    case Page::general:
        return QStringLiteral("Running");
    case Page::agents:
        return m_agents > 0 ? QString::number(m_agents) + QStringLiteral(" connected") : QStringLiteral("Not connected");
    case Page::clipboard:
        return m_canPaste ? QStringLiteral("Ready") : QStringLiteral("Needs XTest");
    default:
        return {};
    }
}

SettingsColor::Tone SettingsController::pillTone() const
{
    switch (current()) {
    case Page::agents:
        return m_agents > 0 ? SettingsColor::Tone::Green : SettingsColor::Tone::Amber;
    case Page::clipboard:
        return m_canPaste ? SettingsColor::Tone::Green : SettingsColor::Tone::Amber;
    default:
        return SettingsColor::Tone::Green;
    }
}

void SettingsController::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit searchChanged();
    emit sidebarChanged();
}

// Flattens groups and pages into one list, where a leading # marks a group heading and the rows
// after it are its pages. A group with no matching page leaves out its heading too.
QStringList SettingsController::sidebarRows() const
{
    const QString query = SettingsPage::normalise(m_search);
    QStringList rows;
    for (const SettingsPage::Group group : SettingsPage::groups()) {
        QStringList pages;
        for (const Page page : SettingsPage::pages(group))
            if (SettingsPage::matches(page, query))
                pages.append(SettingsPage::raw(page));
        if (pages.isEmpty())
            continue;
        rows.append(QLatin1Char('#') + SettingsPage::raw(group));
        rows.append(pages);
    }
    return rows;
}

QString SettingsController::pageTitle(const QString& raw)
{
    const auto page = SettingsPage::fromRaw(raw);
    return page ? SettingsPage::title(*page) : QString();
}

QString SettingsController::pageSymbol(const QString& raw)
{
    const auto page = SettingsPage::fromRaw(raw);
    return page ? SettingsPage::symbol(*page) : QString();
}

QString SettingsController::badge(const QString& raw) const
{
    const auto page = SettingsPage::fromRaw(raw);
    // Comparing the optional directly is fine for an unknown name: an empty one equals no page and
    // falls through to no badge.
    if (page == Page::tabs)
        return m_widgetCount > 0 ? QString::number(m_widgetCount) : QString();
    if (page == Page::agents)
        return QString::number(m_agents) + QLatin1Char('/') + QString::number(m_cursorAvailable ? 4 : 3);
    // Two connected agents read "2/4" when Cursor is available and "2/3" otherwise.
    return {};
}

void SettingsController::setToast(const QString& toast)
{
    // Setting the text already shown starts no second timer, so it still goes when the first one
    // ends.
    if (toast == m_toast)
        return;
    m_toast = toast;
    emit toastChanged();
    if (toast.isEmpty())
        return;
    // A newer text keeps its own four seconds; this one goes only if it is still shown.
    m_scheduler.after(4000, this, [this, toast] {
        // If A is set at 0 s and B at 3 s, the timer at 4 s finds B and leaves it; B's own timer
        // clears it at 7 s.
        if (m_toast == toast)
            setToast({});
    });
}

void SettingsController::setWidgetStore(CustomWidgetStore* store)
{
    if (store == m_widgetStore)
        return;
    // Without this, the earlier store's changes would keep triggering a recount.
    if (m_widgetStore)
        disconnect(m_widgetStore, nullptr, this, nullptr);
    m_widgetStore = store;
    if (m_widgetStore)
        connect(m_widgetStore, &CustomWidgetStore::widgetsChanged, this,
                [this] { setWidgetCount(int(m_widgetStore->widgets().size())); });
    // Taken at once, since the signal reports only later changes; no store counts as zero.
    setWidgetCount(m_widgetStore ? int(m_widgetStore->widgets().size()) : 0);
    emit widgetStoreChanged();
}

void SettingsController::setWidgetCount(int count)
{
    if (count == m_widgetCount)
        return;
    m_widgetCount = count;
    emit sidebarChanged();
}

QString SettingsController::footerText() const
{
    if (m_agents < 1)
        return QStringLiteral("No agents connected");
    return QString::number(m_agents) + (m_agents == 1 ? QStringLiteral(" agent connected") : QStringLiteral(" agents connected"));
}

QString SettingsController::version() const
{
    const QString text = BraskVersion::text();
    // An empty version text gives "vdev".
    return QLatin1Char('v') + (text.isEmpty() ? QStringLiteral("dev") : text);
}

void SettingsController::refresh()
{
    const int agents = m_probe.connectedAgents();
    const bool cursor = m_probe.cursorAvailable();
    const bool paste = m_probe.canPaste();
    // Compared before the fields are overwritten. All three are then stored before the first
    // signal, so a slot never reads a mix of old and new states.
    const bool changed = agents != m_agents || cursor != m_cursorAvailable || paste != m_canPaste;
    m_agents = agents;
    m_cursorAvailable = cursor;
    m_canPaste = paste;
    if (!changed)
        return;
    emit agentsChanged();
    emit pillChanged();
    emit sidebarChanged();
}
