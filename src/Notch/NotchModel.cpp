/*
 * Keeps the panel's state and tells the views about changes; setters compare with the held value
 * first, so repeating a value emits nothing. Settings make a round trip: a setter writes to
 * Defaults, then a take method reads the stored value back, updates the member and emits. The same
 * take methods run when another writer changes the setting. Selection by key, by step or by the
 * hiding rule ends in setTab. Direction and stepping rely on the visible tabs, which have to be
 * supplied from outside.
 */
#include "Notch/NotchModel.h"

#include "Notch/NotchStyle.h"
#include "Notch/NotchTabKind.h"
#include "Support/Defaults.h"
#include "Support/Settings/NotchSettings.h"

#include <QHash>
#include <QTimer>
#include <QUuid>

#include <algorithm>

// The defaults are kept by reference and must outlive the model. m_defaults is declared first in
// the class because the members after it are initialised by reading through it.
NotchModel::NotchModel(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_scale(m_defaults.get(Settings::notchScale))
    , m_style(m_defaults.get(Settings::notchStyle))
    , m_tabOrder(m_defaults.get(Settings::tabOrder))
{
    const QStringList hidden = m_defaults.get(Settings::hiddenTabs);
    m_hiddenTabs = QSet<QString>(hidden.begin(), hidden.end());
    // With the model as the timer's context, a job still waiting when the model is destroyed is
    // dropped instead of running on a dead object.
    m_scheduler = [this](int ms, std::function<void()> job) { QTimer::singleShot(ms, this, std::move(job)); };
    // Written here or by any other writer (the settings window, another tool, a hand edit).
    m_defaults.follow(Settings::notchScale, this, [this] { takeScale(); });
    m_defaults.follow(Settings::notchStyle, this, [this] { takeStyle(); });
    m_defaults.follow(Settings::hiddenTabs, this, [this] { takeHiddenTabs(); });
    m_defaults.follow(Settings::tabOrder, this, [this] { takeTabOrder(); });
}

void NotchModel::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

void NotchModel::setTab(const NotchTab& tab)
{
    if (m_tab == tab)
        return;
    const NotchTab old = m_tab;
    m_tab = tab;
    // Runs before tabChanged, so a view that starts its animation on that signal already reads the
    // new direction.
    applyDirection(old, tab);
    emit tabChanged();
}

void NotchModel::applyDirection(const NotchTab& from, const NotchTab& to)
{
    const qsizetype oldIndex = m_visibleTabs.indexOf(from);
    const qsizetype newIndex = m_visibleTabs.indexOf(to);
    // A tab that isn't visible has no position to compare, so the last direction stays.
    if (oldIndex < 0 || newIndex < 0)
        return;
    // Going from index 0 to index 2 gives 1, and going back gives -1.
    const int direction = oldIndex < newIndex ? 1 : -1;
    if (direction == m_tabDirection)
        return;
    m_tabDirection = direction;
    emit tabDirectionChanged();
}

void NotchModel::setVisibleTabKeys(const QStringList& keys)
{
    QList<NotchTab> tabs;
    // Keys that name no tab are left out. No signal tells of the new list.
    for (const QString& key : keys)
        if (const auto tab = NotchTab::fromKey(key))
            tabs << *tab;
    setVisibleTabs(tabs);
}

void NotchModel::setNotchSize(const QSizeF& size)
{
    if (m_notchSize == size)
        return;
    m_notchSize = size;
    emit notchSizeChanged();
}

void NotchModel::setHasNotch(bool on)
{
    if (m_hasNotch == on)
        return;
    m_hasNotch = on;
    emit hasNotchChanged();
}

void NotchModel::setScale(double scale)
{
    // A size outside the setting's range is refused where it is written, and changes nothing.
    if (m_defaults.set(Settings::notchScale, scale))
        takeScale();
}

void NotchModel::takeScale()
{
    const double scale = m_defaults.get(Settings::notchScale);
    // Compared with a tolerance, so a mere rounding difference isn't announced as a new size.
    if (qFuzzyCompare(m_scale, scale))
        return;
    m_scale = scale;
    emit scaleChanged();
}

void NotchModel::setStyle(const QString& style)
{
    if (m_defaults.set(Settings::notchStyle, style))
        takeStyle();
}

void NotchModel::takeStyle()
{
    const QString style = m_defaults.get(Settings::notchStyle);
    if (m_style == style)
        return;
    m_style = style;
    emit styleChanged();
}

QColor NotchModel::openColor() const { return NotchStyle::colorOf(m_style); }

QStringList NotchModel::hiddenTabList() const
{
    QStringList list(m_hiddenTabs.begin(), m_hiddenTabs.end());
    // A QSet has no fixed order; sorting gives the same list for the same tabs.
    list.sort();
    return list;
}

void NotchModel::setFocusLaterInput(bool on)
{
    if (m_focusLaterInput == on)
        return;
    m_focusLaterInput = on;
    emit focusLaterInputChanged();
}

void NotchModel::setClipCycle(std::optional<int> index)
{
    if (m_clipCycle == index)
        return;
    m_clipCycle = index;
    emit clipCycleChanged();
}

void NotchModel::setBannerShowing(bool on)
{
    if (m_bannerShowing == on)
        return;
    m_bannerShowing = on;
    emit bannerShowingChanged();
}

void NotchModel::setHeldKeys(bool toggle, bool later)
{
    if (m_toggleKeyHeld == toggle && m_laterKeyHeld == later)
        return;
    m_toggleKeyHeld = toggle;
    m_laterKeyHeld = later;
    emit heldKeysChanged();
}

void NotchModel::select(const NotchTab& tab) { setTab(tab); }

void NotchModel::selectKey(const QString& key)
{
    if (const auto tab = NotchTab::fromKey(key))
        select(*tab);
}

void NotchModel::step(int offset)
{
    const qsizetype index = m_visibleTabs.indexOf(m_tab);
    // The selected tab may not be among the visible ones. Then there is nothing to count from, and
    // any offset leads to the first visible tab.
    if (index < 0) {
        if (!m_visibleTabs.isEmpty())
            select(m_visibleTabs.first());
        return;
    }
    // With three tabs and the last selected, index 2 and offset 1 give 3, which is out of range,
    // so the selection stays.
    const qsizetype target = index + offset;
    if (target < 0 || target >= m_visibleTabs.size())
        return;
    select(m_visibleTabs.at(target));
}

void NotchModel::setHidden(const NotchTab& tab, bool hidden)
{
    // Works on a copy: takeHiddenTabs compares the stored set with m_hiddenTabs, and changing the
    // member here would make it find no difference and emit nothing.
    QSet<QString> keys = m_hiddenTabs;
    if (hidden)
        keys.insert(tab.key());
    else
        keys.remove(tab.key());
    QStringList list(keys.begin(), keys.end());
    list.sort();
    m_defaults.set(Settings::hiddenTabs, list);
    takeHiddenTabs();
}

void NotchModel::takeHiddenTabs()
{
    const QStringList stored = m_defaults.get(Settings::hiddenTabs);
    const QSet<QString> hidden(stored.begin(), stored.end());
    if (hidden == m_hiddenTabs)
        return;
    // Must be worked out before m_hiddenTabs is overwritten. Only a tab that becomes hidden now
    // moves the selection; one that was hidden already and selected anyway stays selected.
    const bool hidesSelected = hidden.contains(m_tab.key()) && !m_hiddenTabs.contains(m_tab.key());
    m_hiddenTabs = hidden;
    emit hiddenTabsChanged();
    if (hidesSelected)
        setTab(NotchTab::Kind::Agents);
}

void NotchModel::setHiddenKey(const QString& key, bool hidden)
{
    if (const auto tab = NotchTab::fromKey(key))
        setHidden(*tab, hidden);
}

void NotchModel::setOrder(const QList<NotchTab>& tabs)
{
    QStringList keys;
    for (const NotchTab& tab : tabs)
        keys << tab.key();
    m_defaults.set(Settings::tabOrder, keys);
    takeTabOrder();
}

void NotchModel::takeTabOrder()
{
    const QStringList order = m_defaults.get(Settings::tabOrder);
    // A list comparison, so the same keys in another sequence count as a change.
    if (order == m_tabOrder)
        return;
    m_tabOrder = order;
    emit tabOrderChanged();
}

QList<NotchTab> NotchModel::ordered(const QList<NotchTab>& tabs) const
{
    QHash<QString, qsizetype> rank;
    // A key repeated by hand: its first position wins.
    for (qsizetype i = m_tabOrder.size() - 1; i >= 0; --i)
        rank[m_tabOrder.at(i)] = i;
    QList<std::pair<qsizetype, NotchTab>> ranked;
    // With the stored order C, A and the input A, B, C, D the ranks are 1, 10001, 0 and 10003,
    // which gives C, A, B, D. The offset keeps unordered tabs behind the ordered ones as long as
    // the stored order is shorter than it.
    for (qsizetype i = 0; i < tabs.size(); ++i)
        ranked.append({rank.value(tabs.at(i).key(), i + 10000), tabs.at(i)});
    // Compares ranks alone; entries of equal rank, such as a tab given twice, keep their input
    // order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<NotchTab> out;
    for (const auto& entry : ranked)
        out << entry.second;
    return out;
}

QStringList NotchModel::orderedKeys(const QStringList& keys) const
{
    QList<NotchTab> tabs;
    // Unknown keys are dropped, so the result can be shorter than the input.
    for (const QString& key : keys)
        if (const auto tab = NotchTab::fromKey(key))
            tabs << *tab;
    QStringList out;
    for (const NotchTab& tab : ordered(tabs))
        out << tab.key();
    return out;
}

void NotchModel::flash(const QString& icon, const QString& text, const QString& detail, double seconds)
{
    // A fresh id for each notice, so two with the same texts can still be told apart by their
    // timers.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m_flash = NotchFlash{id, icon, text, detail};
    emit flashMessageChanged();
    // The job holds its own copy of the id. If a notice of 3 seconds is replaced after 2, its job
    // finds another id at 3 seconds and leaves the newer notice alone.
    m_scheduler(qRound(seconds * 1000), [this, id] {
        if (!m_flash || m_flash->id != id)
            return;
        m_flash.reset();
        emit flashMessageChanged();
    });
}

QStringList NotchModel::builtInKeys()
{
    QStringList keys;
    for (const NotchTab& tab : NotchTab::builtIns())
        keys << tab.key();
    return keys;
}
