/*
 * Backs the Tabs & Widgets pane with two lists, the notch's tabs and the keys that widgets
 * declare. Changes to tabs go to the notch model, whose signals lead back to rebuild, so the row
 * list isn't edited directly. Keyring work runs in the background and its answers come back to a
 * row found again by identity. A write count per key name, raised by each save and removal, keeps
 * an older check from overwriting a newer result.
 */
#include "Settings/TabsPaneModel.h"

#include "Support/SkillInstall.h"
#include "Custom/CustomWidget.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetEditing.h"
#include "Notch/NotchModel.h"
#include "Platform/Files/FileManager.h"
#include "Support/WorkPool.h"
#include "Settings/MarkdownText.h"
#include "Support/VisibleText.h"
#include "Settings/PaneHost.h"
#include "Settings/PaneSecrets.h"
#include "Support/Paths.h"

#include <QDesktopServices>
#include <QUrl>

TabsPaneModel::TabsPaneModel(NotchModel& model, CustomWidgetStore& custom, PaneSecrets& secrets, PaneHost* host,
                             QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_custom(custom)
    , m_secrets(secrets)
    , m_host(host)
{
    connect(&m_model, &NotchModel::tabOrderChanged, this, &TabsPaneModel::rebuild);
    connect(&m_model, &NotchModel::hiddenTabsChanged, this, &TabsPaneModel::rebuild);
    // Watches are renewed first, since the set of widgets may have changed along with the rows and
    // keys that come from it.
    connect(&m_custom, &CustomWidgetStore::widgetsChanged, this, [this] {
        watchWidgets();
        rebuild();
        rebuildKeys();
    });
    watchWidgets();
    rebuild();
    rebuildKeys();
}

// The old connections are dropped first. A widget that stayed in the store would otherwise be
// connected twice and rebuild everything twice for one change.
void TabsPaneModel::watchWidgets()
{
    for (const QMetaObject::Connection& watch : std::as_const(m_widgetWatches))
        disconnect(watch);
    m_widgetWatches.clear();
    for (CustomWidget* widget : m_custom.widgets()) {
        m_widgetWatches << connect(widget, &CustomWidget::manifestChanged, this, [this] {
            rebuild();
            rebuildKeys();
        });
    }
}

void TabsPaneModel::rebuild()
{
    // Every tab as the notch's bar lists it (hidden ones too): the built-ins, then one per widget
    // in the store's order, put in the user's order. A move then swaps two tabs of the bar.
    QList<NotchTab> all = NotchTab::builtIns();
    for (const CustomWidget* widget : m_custom.widgets())
        all << NotchTab::custom(widget->id());
    all = m_model.ordered(all);

    const QSet<QString> hidden = m_model.hiddenTabs();
    QList<TabRowList::Row> rows;
    for (const NotchTab& tab : std::as_const(all)) {
        TabRowList::Row row;
        row.tab = tab;
        row.shown = !hidden.contains(tab.key());
        if (tab.isCustom())
            row.widget = m_custom.widget(tab.customId());
        // A built-in tab, or a custom one whose widget the store doesn't find, falls back to the
        // tab's own title and symbol.
        if (row.widget) {
            row.title = MarkdownText::escaped(VisibleText::shown(row.widget->title()));
            row.symbol = row.widget->icon().isEmpty() ? QStringLiteral("puzzlepiece.extension") : row.widget->icon();
        } else {
            row.title = MarkdownText::escaped(tab.title());
            row.symbol = tab.symbol();
        }
        rows << row;
    }
    m_tabs.setRows(rows);
}

// Makes one row for each pair of widget and declared key name, so a name that two widgets declare
// gets two rows. A widget that declares no secrets adds none.
void TabsPaneModel::rebuildKeys()
{
    // Taken before the rows are replaced, so that the signal below goes out only when the answer
    // has changed.
    const bool had = hasKeys();
    QList<WidgetKeyList::Row> rows;
    for (CustomWidget* widget : m_custom.widgets()) {
        for (const QString& name : widget->manifest().secrets.value_or(QStringList())) {
            WidgetKeyList::Row row;
            row.widget = widget;
            row.widgetId = widget->id();
            row.widgetTitle = widget->title();
            row.name = name;
            rows << row;
        }
    }
    // Only the identities that setRows hands back are looked up in the keyring.
    const QStringList fresh = m_keys.setRows(rows);
    for (const QString& identity : fresh)
        checkKey(identity);
    if (had != hasKeys())
        emit hasKeysChanged();
}

// Asks in the background whether the key is stored. The row is named by identity, not by number,
// because the list may be rebuilt before the answer arrives.
void TabsPaneModel::checkKey(const QString& identity)
{
    const int row = m_keys.find(identity);
    if (row < 0)
        return;
    const QString name = m_keys.at(row)->name;
    // If the count is 0 here and a save raises it to 1 before the answer comes, 0 no longer
    // matches and the answer is dropped.
    const quint64 writes = m_keyWrites.value(name);
    PaneSecrets* secrets = &m_secrets;
    WorkPool::inBackground(
        this, [secrets, name] { return secrets->widgetKeySet(name); },
        [this, identity, name, writes](bool isSet) {
            // A save or removal started meanwhile, running or done, knows better than this answer.
            if (m_keyWrites.value(name) != writes)
                return;
            const int now = m_keys.find(identity);
            // A row that is gone or busy is left alone; otherwise only the stored state changes,
            // and an open edit field stays open.
            if (const auto* r = m_keys.at(now); r && !r->busy)
                m_keys.update(now, isSet, r->editing, false);
        });
}

// Swaps two tabs rather than shifting those between. With A, B, C, move(0, 1) gives B, A, C, while
// move(2, 1) would need a row 3 and does nothing.
void TabsPaneModel::move(int row, int by)
{
    QList<NotchTab> all = m_tabs.tabs();
    const int other = row + by;
    if (row < 0 || row >= all.size() || other < 0 || other >= all.size() || by == 0)
        return;
    all.swapItemsAt(row, other);
    // The rows here follow once the notch model reports the new order and rebuild runs.
    m_model.setOrder(all);
}

void TabsPaneModel::setShown(int row, bool shown)
{
    const QList<NotchTab> all = m_tabs.tabs();
    if (row >= 0 && row < all.size())
        m_model.setHidden(all.at(row), !shown);
}

// Null for a row out of range, a built-in tab, or a widget deleted since the rows were built, so
// callers have to check.
CustomWidget* TabsPaneModel::widgetAt(int row) const
{
    const auto& rows = m_tabs.rows();
    return row >= 0 && row < rows.size() ? rows.at(row).widget.data() : nullptr;
}

void TabsPaneModel::editWithAgent(int row)
{
    // Needs the application as well as a widget: without a host the request does nothing.
    if (CustomWidget* widget = widgetAt(row); widget && m_host)
        m_host->editWidget(*widget);
}

void TabsPaneModel::openInEditor(int row)
{
    if (CustomWidget* widget = widgetAt(row))
        WidgetEditing::openInEditor(*widget);
}

void TabsPaneModel::showInFiles(int row)
{
    if (CustomWidget* widget = widgetAt(row))
        FileManager::reveal(widget->dir());
}

void TabsPaneModel::removeWidget(int row)
{
    if (CustomWidget* widget = widgetAt(row); widget && m_host)
        m_host->removeWidget(*widget);
}

void TabsPaneModel::browseGallery()
{
    if (m_host)
        m_host->openGallery();
}

void TabsPaneModel::newWidget()
{
    if (m_host)
        m_host->newWidget();
}

void TabsPaneModel::openWidgetsFolder()
{
    // The folder is created before it is opened, as there may be none until the first widget.
    Paths::makePrivateFolder(Paths::widgets());
    QDesktopServices::openUrl(QUrl::fromLocalFile(Paths::widgets()));
}

void TabsPaneModel::runAll() { m_custom.runAll(); }

// Writes the skill to each target in turn and ends with a single toast: no folders found, the
// first error, or the list of labels.
void TabsPaneModel::installSkill()
{
    const QList<SkillInstall::Target> targets = SkillInstall::targets();
    if (targets.isEmpty()) {
        emit toast(QStringLiteral("No agent folders found."));
        return;
    }
    QStringList labels;
    for (const SkillInstall::Target& target : targets) {
        // The first failure ends the run. Targets written before it keep the skill, though the
        // toast shows only the error.
        if (const Result<void> written = SkillInstall::write(target); !written) {
            emit toast(written.error().message);
            return;
        }
        labels << target.label;
    }
    emit toast(QStringLiteral("Skill installed for ") + labels.join(QStringLiteral(", ")) + QLatin1Char('.'));
}

QString TabsPaneModel::trimmedKey(const QString& value)
{
    // QString::trimmed also takes vertical tabs, form feeds and Unicode spaces: the one set both
    // the button and the save use, so they never disagree.
    return value.trimmed();
}

bool TabsPaneModel::canSave(const QString& value) { return !trimmedKey(value).isEmpty(); }

// Stores the trimmed key in the background. A row that is missing or busy, or a value of nothing
// but white space, is ignored, so one row never has two jobs at once.
void TabsPaneModel::saveKey(int row, const QString& value)
{
    const auto* r = m_keys.at(row);
    const QString trimmed = trimmedKey(value);
    if (!r || r->busy || trimmed.isEmpty())
        return;
    // Copied out because the row may move or vanish while the job runs.
    const QString identity = r->identity();
    const QString name = r->name;
    // Only the busy flag changes for now; the stored state and the edit field wait for the
    // outcome.
    m_keys.update(row, r->isSet, r->editing, true);
    // Raised before the job starts, so a check already under way is outdated from this moment. It
    // isn't lowered again if the save fails.
    ++m_keyWrites[name];
    PaneSecrets* secrets = &m_secrets;
    WorkPool::inBackground(
        this, [secrets, name, trimmed] { return secrets->saveWidgetKey(name, trimmed); },
        [this, identity, name](bool saved) {
            const int now = m_keys.find(identity);
            const auto* r = m_keys.at(now);
            // On failure the row only stops being busy: its edit field stays as it was, ready for
            // another try.
            if (!saved) {
                if (r)
                    m_keys.update(now, r->isSet, r->editing, false);
                emit toast(QStringLiteral("Couldn't save ") + VisibleText::literal(name) + QStringLiteral(" to the keyring."));
                return;
            }
            // This row has to be cleared of its busy flag first, since setKeyState passes over
            // busy rows.
            if (r)
                m_keys.update(now, true, false, false);
            setKeyState(name, true);
            emit toast(VisibleText::literal(name) + QStringLiteral(" saved to your keyring."));
            // Runs this row's widget with the new key. Other widgets that share the name get the
            // new state but aren't run from here.
            if (r && r->widget)
                r->widget->run();
        });
}

// Opens the edit field and leaves the keyring alone; the stored key stays until saveKey replaces
// it.
void TabsPaneModel::replaceKey(int row)
{
    if (const auto* r = m_keys.at(row))
        m_keys.update(row, r->isSet, true, r->busy);
}

// Closes the edit field only. A job already running isn't stopped, so the busy flag is passed on
// unchanged.
void TabsPaneModel::cancelKey(int row)
{
    if (const auto* r = m_keys.at(row))
        m_keys.update(row, r->isSet, false, r->busy);
}

// Follows the same steps as saveKey: mark the row busy, raise the write count, work in the
// background, then find the row again by identity.
void TabsPaneModel::removeKey(int row)
{
    const auto* r = m_keys.at(row);
    if (!r || r->busy)
        return;
    const QString identity = r->identity();
    const QString name = r->name;
    m_keys.update(row, r->isSet, r->editing, true);
    ++m_keyWrites[name];
    PaneSecrets* secrets = &m_secrets;
    WorkPool::inBackground(
        this, [secrets, name] { return secrets->removeWidgetKey(name); },
        [this, identity, name](bool removed) {
            const int now = m_keys.find(identity);
            // A failed removal keeps the stored state the row had, as the key is taken to be still
            // there.
            if (const auto* r = m_keys.at(now))
                m_keys.update(now, removed ? false : r->isSet, r->editing, false);
            if (!removed) {
                emit toast(QStringLiteral("Couldn't remove ") + VisibleText::literal(name) + QStringLiteral(" from the keyring."));
                return;
            }
            // Reached only after a successful removal, so the other rows with this name don't lose
            // their state on a failure.
            setKeyState(name, false);
            emit toast(VisibleText::literal(name) + QStringLiteral(" removed from your keyring."));
        });
}

// Widgets that declare the same name share one keyring item: every row of it follows.
void TabsPaneModel::setKeyState(const QString& name, bool isSet)
{
    for (int i = 0; i < m_keys.rowCount(); ++i) {
        const auto* r = m_keys.at(i);
        // Busy rows are skipped because their own job will report its outcome. A key that is now
        // set also closes the row's edit field, while a removed one leaves an open field open.
        if (r->name == name && !r->busy)
            m_keys.update(i, isSet, isSet ? false : r->editing, false);
    }
}
