#pragma once

#include "Notch/NotchGeometry.h"
#include "Notch/NotchTab.h"
#include "Support/VisibleText.h"

#include <QColor>
#include <QObject>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class Defaults;

// A short notice shown beside the closed notch. Its texts often name something from outside (a
// file, a page), so the views read them with their hidden characters marked (VisibleText).
struct NotchFlash {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)
    Q_PROPERTY(QString text READ shownText CONSTANT)
    Q_PROPERTY(QString detail READ shownDetail CONSTANT)

public:
    QString id;
    QString icon;
    QString text;
    QString detail;
    bool operator==(const NotchFlash&) const = default;
    QString shownText() const { return VisibleText::literal(text); }
    QString shownDetail() const { return VisibleText::shown(detail); }
};

// The one store that describes the notch panel: open or closed, the selected
// tab, the measured notch, the user's size, style, tab order and hidden tabs,
// and a few short-lived notices.
class NotchModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(bool expanded READ expanded NOTIFY modeChanged)
    Q_PROPERTY(NotchTab tab READ tab NOTIFY tabChanged)
    Q_PROPERTY(QString tabKey READ tabKey NOTIFY tabChanged)
    Q_PROPERTY(int tabDirection READ tabDirection NOTIFY tabDirectionChanged)
    Q_PROPERTY(QSizeF notchSize READ notchSize NOTIFY notchSizeChanged)
    Q_PROPERTY(bool hasNotch READ hasNotch NOTIFY hasNotchChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY scaleChanged)
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY styleChanged)
    Q_PROPERTY(QColor openColor READ openColor NOTIFY styleChanged)
    Q_PROPERTY(QSizeF windowSize READ windowSize NOTIFY scaleChanged)
    Q_PROPERTY(double liveSide READ liveSide CONSTANT)
    Q_PROPERTY(double ear READ ear CONSTANT)
    Q_PROPERTY(QStringList hiddenTabs READ hiddenTabList NOTIFY hiddenTabsChanged)
    Q_PROPERTY(QStringList tabOrder READ tabOrder NOTIFY tabOrderChanged)
    Q_PROPERTY(bool focusLaterInput READ focusLaterInput WRITE setFocusLaterInput NOTIFY focusLaterInputChanged)
    Q_PROPERTY(QVariant clipCycle READ clipCycleVariant NOTIFY clipCycleChanged)
    // Opened by a hot key: the pointer leaving doesn't close it. A view that takes the keyboard
    // focus sets it, so that typing isn't cut off by a move of the pointer.
    Q_PROPERTY(bool openedByHotkey READ openedByHotkey WRITE setOpenedByHotkey NOTIFY openedByHotkeyChanged)
    Q_PROPERTY(QVariant flashMessage READ flashVariant NOTIFY flashMessageChanged)
    // The same notice for the views: the open notch shows it too, as a result seen at once.
    Q_PROPERTY(bool hasFlash READ hasFlash NOTIFY flashMessageChanged)
    Q_PROPERTY(NotchFlash flash READ flashValue NOTIFY flashMessageChanged)
    Q_PROPERTY(bool bannerShowing READ bannerShowing WRITE setBannerShowing NOTIFY bannerShowingChanged)
    Q_PROPERTY(QStringList builtInKeys READ builtInKeys CONSTANT)
    // The global keys the app holds now (Ctrl+Alt+Space opens the notch, Ctrl+Alt+L opens
    // Later): one it couldn't take (another program holds it, or this desktop lets no app take
    // one) does nothing, so no view names it. None is held until the app has taken them.
    Q_PROPERTY(bool toggleKeyHeld READ toggleKeyHeld NOTIFY heldKeysChanged)
    Q_PROPERTY(bool laterKeyHeld READ laterKeyHeld NOTIFY heldKeysChanged)

public:
    enum class Mode { Collapsed,
                      Expanded };
    Q_ENUM(Mode)

    // Runs `job` after `ms` milliseconds; replaced in tests so time never has to
    // pass.
    using Scheduler = std::function<void(int ms, std::function<void()> job)>;

    // On the settings it reads and writes: the size, the style, the tab order and hidden tabs.
    explicit NotchModel(Defaults& defaults, QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    bool expanded() const { return m_mode == Mode::Expanded; }
    void setMode(Mode mode); // the window controller's expand and collapse only

    NotchTab tab() const { return m_tab; }
    QString tabKey() const { return m_tab.key(); }
    void setTab(const NotchTab& tab); // direct change; the direction rule still runs
    int tabDirection() const { return m_tabDirection; }

    QList<NotchTab> visibleTabs() const { return m_visibleTabs; }
    void setVisibleTabs(const QList<NotchTab>& tabs) { m_visibleTabs = tabs; }
    Q_INVOKABLE void setVisibleTabKeys(const QStringList& keys);

    QSizeF notchSize() const { return m_notchSize; }
    void setNotchSize(const QSizeF& size);
    bool hasNotch() const { return m_hasNotch; }
    void setHasNotch(bool on);

    double scale() const { return m_scale; }
    void setScale(double scale);
    QString style() const { return m_style; }
    void setStyle(const QString& style);
    QColor openColor() const;
    QSizeF windowSize() const { return NotchGeometry::windowSize(m_scale); }
    QSizeF openSize() const { return NotchGeometry::openSize(m_scale); }

    double liveSide() const { return NotchGeometry::liveSide(); }
    double ear() const { return NotchGeometry::ear(); }

    bool openedByHotkey() const { return m_openedByHotkey; }
    Q_INVOKABLE void setOpenedByHotkey(bool on)
    {
        if (std::exchange(m_openedByHotkey, on) != on)
            emit openedByHotkeyChanged();
    }
    bool engaged() const { return m_engaged; }
    void setEngaged(bool on) { m_engaged = on; }

    QSet<QString> hiddenTabs() const { return m_hiddenTabs; }
    QStringList hiddenTabList() const;
    QStringList tabOrder() const { return m_tabOrder; }

    bool focusLaterInput() const { return m_focusLaterInput; }
    void setFocusLaterInput(bool on);
    std::optional<int> clipCycle() const { return m_clipCycle; }
    void setClipCycle(std::optional<int> index);
    std::optional<NotchFlash> flashMessage() const { return m_flash; }
    bool hasFlash() const { return m_flash.has_value(); }
    NotchFlash flashValue() const { return m_flash.value_or(NotchFlash{}); }
    bool bannerShowing() const { return m_bannerShowing; }
    void setBannerShowing(bool on);
    bool toggleKeyHeld() const { return m_toggleKeyHeld; }
    bool laterKeyHeld() const { return m_laterKeyHeld; }
    void setHeldKeys(bool toggle, bool later);

    // Selects a tab with the tab animation; selecting the tab already selected
    // does nothing.
    void select(const NotchTab& tab);
    Q_INVOKABLE void selectKey(const QString& key);
    // Moves through the visible tabs by `offset`, without wrapping.
    Q_INVOKABLE void step(int offset);
    Q_INVOKABLE void setHidden(const NotchTab& tab, bool hidden);
    Q_INVOKABLE void setHiddenKey(const QString& key, bool hidden);
    void setOrder(const QList<NotchTab>& tabs);
    // The tabs sorted by the user's order; tabs the user never ordered follow in
    // input order.
    QList<NotchTab> ordered(const QList<NotchTab>& tabs) const;
    Q_INVOKABLE QStringList orderedKeys(const QStringList& keys) const;
    // The keys of the twelve built-in tabs in their default order, and any tab by its key (for
    // its title and symbol).
    static QStringList builtInKeys();
    Q_INVOKABLE NotchTab tabFor(const QString& key) const { return NotchTab::fromKey(key).value_or(NotchTab()); }
    // Shows a notice for `seconds`; a newer notice is never cut short by an older
    // one's timer.
    Q_INVOKABLE void flash(const QString& icon, const QString& text, const QString& detail, double seconds);

    void setScheduler(Scheduler scheduler) { m_scheduler = std::move(scheduler); }

signals:
    void modeChanged();
    void tabChanged();
    void tabDirectionChanged();
    void notchSizeChanged();
    void hasNotchChanged();
    void scaleChanged();
    void styleChanged();
    void hiddenTabsChanged();
    void tabOrderChanged();
    void focusLaterInputChanged();
    void clipCycleChanged();
    void openedByHotkeyChanged();
    void flashMessageChanged();
    void bannerShowingChanged();
    void heldKeysChanged();

private:
    QVariant clipCycleVariant() const { return m_clipCycle ? QVariant(*m_clipCycle) : QVariant(); }
    QVariant flashVariant() const { return m_flash ? QVariant::fromValue(*m_flash) : QVariant(); }
    void applyDirection(const NotchTab& from, const NotchTab& to);
    // Take the stored value of their setting, announcing a change.
    void takeScale();
    void takeStyle();
    void takeHiddenTabs();
    void takeTabOrder();

    Defaults& m_defaults;
    Mode m_mode = Mode::Collapsed;
    NotchTab m_tab; // the first built-in
    int m_tabDirection = 1;
    QList<NotchTab> m_visibleTabs;
    QSizeF m_notchSize{200, 32};
    bool m_hasNotch = true;
    double m_scale = 1.0;
    QString m_style;
    bool m_openedByHotkey = false;
    bool m_engaged = false;
    QSet<QString> m_hiddenTabs;
    QStringList m_tabOrder;
    bool m_focusLaterInput = false;
    std::optional<int> m_clipCycle;
    std::optional<NotchFlash> m_flash;
    bool m_bannerShowing = false;
    bool m_toggleKeyHeld = false;
    bool m_laterKeyHeld = false;
    Scheduler m_scheduler;
};
