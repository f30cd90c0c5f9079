// Every list that offers a filter, a search, chips or a fold, under each filter it offers:
// every row action reaches the entry of the row the user clicked (the one whose title is read
// there), never the one at the same place in the unfiltered list, and no other entry. One table
// goes over lists × filters × actions; each case takes every row the filter shows in turn, on a
// fresh fixture, and a list-wide action ("Open all") reaches exactly the rows shown. A filter
// chosen after another brings rows back that the view makes anew under it.
#include "Agents/AgentSetup.h"
#include "Agents/AgentStore.h"
#include "Agents/SpoolFixture.h"
#include "SetUpAgents.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/Gallery.h"
#include "Custom/WidgetBuilder.h"
#include "Notch/NotchModel.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/Settings/AppSettings.h"
#include "Settings/SettingsHost.h"
#include "Settings/SettingsPanes.h"
#include "Usage/UsageStore.h"
#include "QuickItems.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/LaterTabModel.h"
#include "Widgets/RemindersStore.h"

#include "../Command/CommandFixtures.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>

namespace {

// The text as read on screen: the marks that only set a direction dropped.
QString plain(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c.category() != QChar::Other_Format)
            out += c;
    return out;
}

// The nearest item at or above `item` whose object name is `name` (a delegate's root).
QQuickItem* up(QQuickItem* item, const QString& name)
{
    while (item && item->objectName() != name)
        item = item->parentItem();
    return item;
}

// The item at or above `item` that has the property `name` (a delegate's root).
QQuickItem* upTo(QQuickItem* item, const char* name)
{
    while (item && !item->property(name).isValid())
        item = item->parentItem();
    return item;
}

// The first visible item under `root` (itself included) with `property` equal to `value`.
QQuickItem* withProperty(QQuickItem* root, const char* property, const QString& value)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->property(property).toString() == value)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = withProperty(child, property, value))
            return found;
    return nullptr;
}

void hover(QQuickWindow* window, QQuickItem* row)
{
    const QPointF at = row->mapToScene(QPointF(20, row->height() / 2));
    QTest::mouseMove(window, at.toPoint() - QPoint(0, 1));
    QTest::mouseMove(window, at.toPoint());
}

// Hovers the row, then clicks its button whose help is `help` once it shows.
void clickButton(QQuickWindow* window, QQuickItem* row, const QString& help)
{
    hover(window, row);
    QQuickItem* button = nullptr;
    QTRY_VERIFY2((button = withProperty(row, "help", help)) && button->opacity() > 0.99, qPrintable(help));
    ViewHarness::click(window, button);
}

// Opens the row's context menu and picks the entry with that text.
void pickFromMenu(QQuickWindow* window, QQuickItem* target, const QString& entry)
{
    const QPointF at = target->mapToScene(QPointF(8, target->height() / 2));
    QTest::mouseClick(window, Qt::RightButton, {}, at.toPoint());
    QQuickItem* item = nullptr;
    const std::function<void(QQuickItem*)> find = [&](QQuickItem* i) {
        if (!i->isVisible())
            return;
        if (i->inherits("QQuickMenuItem") && i->property("text").toString() == entry && i->height() > 0)
            item = i;
        for (QQuickItem* child : i->childItems())
            find(child);
    };
    QTRY_VERIFY((find(window->contentItem()), item) && item->property("opacity").toReal() > 0.99);
    ViewHarness::click(window, item);
}

// Types into the field as the keyboard does.
void type(QQuickWindow* window, QQuickItem* field, const QString& text)
{
    ViewHarness::click(window, field);
    QTRY_VERIFY(field->hasActiveFocus() || field->property("focused").toBool());
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The chip of that title among the items named `name`, clicked.
void clickChip(QQuickWindow* window, const QString& name, const QString& title)
{
    QQuickItem* chip = nullptr;
    for (QQuickItem* c : ViewHarness::items(window->contentItem(), name))
        if (c->property("title").toString() == title)
            chip = c;
    QVERIFY2(chip, qPrintable(title));
    ViewHarness::click(window, chip);
}

// Where a link goes instead of the desktop.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    QStringList urls;
    OpenedLinks()
    {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~OpenedLinks() override
    {
        for (const char* scheme : {"http", "https", "mailto", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

// One list as its tests drive it. `show` lays a fresh fixture out and shows the view; `reached`
// says which entries (by title, joined by " | " in the order given) an action reached so far,
// nullopt while none.
class FilteredList {
public:
    virtual ~FilteredList() = default;
    virtual QStringList filters() const = 0;
    virtual QStringList actions() const = 0;
    virtual std::unique_ptr<QQuickView> show() = 0;
    virtual void filter(QQuickView* window, const QString& filter) = 0;
    // The object name of a row's title: rows are read and clicked through it.
    virtual QString titleName() const = 0;
    virtual int total() const = 0; // the rows with no filter
    // Whether the row offers the action (a link's button, …).
    virtual bool offers(QQuickItem*, const QString&) const { return true; }
    // Whether some rows go without the action, so that not every row shown is acted on.
    virtual bool partial(const QString&) const { return false; }
    // An action on the whole list of shown rows rather than on one.
    virtual bool wholeList(const QString&) const { return false; }
    // Whether the list offers that whole-list action for the rows it shows (by their titles).
    virtual bool offeredFor(QQuickView*, const QString&, const QStringList&) const { return true; }
    virtual void act(QQuickView* window, QQuickItem* title, const QString& action) = 0;
    virtual std::optional<QString> reached(QQuickView* window, const QString& action) = 0;
    virtual QString plainTitle(QQuickItem* title) const { return plain(title->property("text").toString()); }
};

// The rows shown from the top, once none of them moves or fades any more (two readings with a
// frame drawn between them agree): their titles' items, those whose middle is inside the window.
QList<QQuickItem*> restingRows(QQuickView* window, const QString& titleName)
{
    QList<QQuickItem*> rows;
    QList<qreal> last;
    for (int i = 0; i < 40; ++i) {
        waitWithFrame(50);
        rows.clear();
        // A row half shown is left out but read too: two readings agree only once its fade ends.
        QList<qreal> places;
        for (QQuickItem* title : ViewHarness::items(window->contentItem(), titleName)) {
            const QPointF middle = title->mapToScene(QPointF(title->width() / 2, title->height() / 2));
            if (title->width() <= 0 || middle.y() < 0 || middle.y() >= window->height())
                continue;
            QQuickItem* row = title;
            qreal opacity = 1;
            for (QQuickItem* i = title; i; i = i->parentItem())
                opacity *= i->opacity();
            if (opacity < 0.99) {
                if (opacity > 0.01 && title->isVisible())
                    places << -1 << middle.y() << opacity;
                continue;
            }
            rows << row;
            places << middle.x() << middle.y();
        }
        if (!rows.isEmpty() && places == last)
            break;
        last = places;
    }
    std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    return rows;
}

// Applies the filter as the user does; "A > B" is A, then B once the rows have settled: rows
// that come back under B are made anew there, where a wrong place in the list would show.
void applyFilter(FilteredList& list, QQuickView* window, const QString& filter)
{
    for (const QString& step : filter.split(QStringLiteral(" > "))) {
        list.filter(window, step);
        restingRows(window, list.titleName());
    }
}

// ---- Clipboard: the kind chips; a click, the row's buttons and its menu.

class ClipboardList final : public FilteredList {
    NotchModel m_model{Defaults::shared()};
    std::unique_ptr<ClipboardStore> m_store;
    OpenedLinks m_links;
    // Newest first, two of each kind, so that under a chip the shown place of a row is not its
    // place in the history.
    const QStringList m_texts{"https://www.example.com/one", "first note", "git status", "#ff3b30",
                              "https://www.example.com/two", "second note", "git log", "#30d158"};

public:
    QStringList filters() const override { return {"All", "Text", "Links", "Code", "Colours", "Text > Links", "Links > Code"}; }
    QStringList actions() const override
    {
        return {"click", "Copy", "Delete", "Open link", "menu Copy", "menu Delete"};
    }
    QString titleName() const override { return QStringLiteral("clipTitle"); }
    int total() const override { return int(m_texts.size()); }

    std::unique_ptr<QQuickView> show() override
    {
        m_store.reset();
        QDir().mkpath(Paths::root());
        QList<ClipItem> items;
        for (int i = 0; i < m_texts.size(); ++i)
            items << ClipItem{QUuid::createUuid(), m_texts[i], QDateTime::currentDateTimeUtc().addSecs(-60 * (i + 1)), std::nullopt};
        if (!AtomicFile::write(Paths::clipboard(), encodeClipItems(items)))
            return nullptr;
        QGuiApplication::clipboard()->clear();
        m_store = std::make_unique<ClipboardStore>(Defaults::shared());
        m_store->start();
        ViewHarness::stores() = {m_store.get(), &m_model};
        m_links.urls.clear();
        return ViewHarness::show("Clipboard/ClipboardView", QSize(656, 400));
    }

    void filter(QQuickView* window, const QString& filter) override
    {
        if (filter != QLatin1String("All"))
            clickChip(window, QStringLiteral("clipChip"), filter);
    }

    bool offers(QQuickItem* title, const QString& action) const override
    {
        return action != QLatin1String("Open link") || upTo(title, "openable")->property("openable").toBool();
    }
    bool partial(const QString& action) const override { return action == QLatin1String("Open link"); }

    void act(QQuickView* window, QQuickItem* title, const QString& action) override
    {
        QQuickItem* row = upTo(title, "openable");
        if (action == QLatin1String("click"))
            ViewHarness::click(window, title);
        else if (action.startsWith(QLatin1String("menu ")))
            pickFromMenu(window, title, action.mid(5));
        else
            clickButton(window, row, action);
    }

    std::optional<QString> reached(QQuickView*, const QString& action) override
    {
        if (action == QLatin1String("Open link"))
            return m_links.urls.isEmpty() ? std::nullopt : std::optional(m_links.urls.join(" | "));
        if (action.endsWith(QLatin1String("Delete"))) {
            QStringList gone = m_texts;
            for (const ClipItem& item : m_store->items())
                gone.removeOne(item.text);
            return gone.isEmpty() ? std::nullopt : std::optional(gone.join(" | "));
        }
        // Copied: on the clipboard, and first in the history.
        const QString copied = QGuiApplication::clipboard()->text();
        if (copied.isEmpty() || m_store->items().isEmpty() || m_store->items().first().text != copied)
            return std::nullopt;
        return copied;
    }
};

// ---- Later: the kind and tag chips and the typed search; a click, the row's buttons, and
// "Open all" over the links shown.

class LaterList final : public FilteredList {
    NotchModel m_model{Defaults::shared()};
    std::unique_ptr<LaterStore> m_store;
    QDateTime m_now;
    OpenedLinks m_links;
    QList<LaterItem> m_laid; // as laid out, before any action
    // Added oldest first; `*` pins it.
    const QStringList m_typed{"https://www.example.com/read #read", "walk note #home",
                              "*https://www.example.com/work #work", "plan note #work",
                              "shop note", "https://www.example.com/shop #home", "*desk note #work"};

public:
    QStringList filters() const override
    {
        return {"All", "Links", "Notes", "#home", "#work", "search: note", "search: shop", "Links > #work", "Notes > Links"};
    }
    QStringList actions() const override { return {"click", "Pin", "Copy", "Delete", "Open all"}; }
    QString titleName() const override { return QStringLiteral("laterTitle"); }
    int total() const override { return int(m_typed.size()); }
    bool wholeList(const QString& action) const override { return action == QLatin1String("Open all"); }
    // "Open all" shows from two links up.
    bool offeredFor(QQuickView* window, const QString&, const QStringList& links) const override
    {
        const bool shown = ViewHarness::item(window->contentItem(), "laterOpenLinks");
        if (shown != (links.size() >= 2))
            qWarning() << "\"Open all\" is" << (shown ? "shown" : "hidden") << "over" << links;
        return shown && links.size() >= 2;
    }

    std::unique_ptr<QQuickView> show() override
    {
        m_store.reset();
        QDir().mkpath(Paths::root());
        QFile::remove(LaterStore::file());
        m_now = QDateTime::currentDateTimeUtc().addDays(-1);
        m_store = std::make_unique<LaterStore>(Defaults::shared(), [this] { return m_now; });
        m_store->load();
        for (QString text : m_typed) {
            const bool pin = text.startsWith(u'*');
            m_now = m_now.addSecs(60);
            const auto item = m_store->add(pin ? text.mid(1) : text, QStringLiteral("typed"));
            if (!item)
                return nullptr;
            if (pin)
                m_store->togglePin(*item);
        }
        m_laid = m_store->items();
        ViewHarness::stores() = {m_store.get(), &m_model};
        QGuiApplication::clipboard()->clear();
        m_links.urls.clear();
        return ViewHarness::show("Later/LaterView", QSize(656, 420));
    }

    void filter(QQuickView* window, const QString& filter) override
    {
        if (filter.startsWith(QLatin1String("search: ")))
            type(window, ViewHarness::item(window->contentItem(), "laterField"), filter.mid(8));
        else if (filter != QLatin1String("All"))
            clickChip(window, QStringLiteral("laterChip"), filter);
    }

    bool offers(QQuickItem* title, const QString& action) const override
    {
        // "Open all" opens the links shown, and only those.
        return action != QLatin1String("Open all") || upTo(title, "isLink")->property("isLink").toBool();
    }

    void act(QQuickView* window, QQuickItem* title, const QString& action) override
    {
        QQuickItem* row = upTo(title, "itemId");
        if (action == QLatin1String("click")) {
            ViewHarness::click(window, title);
        } else if (action == QLatin1String("Pin")) {
            clickButton(window, row, row->property("pinned").toBool() ? QStringLiteral("Unpin") : QStringLiteral("Pin"));
        } else if (action == QLatin1String("Open all")) {
            ViewHarness::click(window, ViewHarness::item(window->contentItem(), "laterOpenLinks"));
        } else {
            clickButton(window, row, action);
        }
    }

    std::optional<QString> reached(QQuickView* window, const QString& action) override
    {
        const auto titleOf = [&](const std::function<bool(const LaterItem&)>& match) -> std::optional<QString> {
            QStringList out;
            for (const LaterItem& item : std::as_const(m_laid))
                if (match(item))
                    out << item.title;
            return out.isEmpty() ? std::nullopt : std::optional(out.join(" | "));
        };
        const auto now = [&](const LaterItem& laid) -> std::optional<LaterItem> {
            for (const LaterItem& item : m_store->items())
                if (item.id == laid.id)
                    return item;
            return std::nullopt;
        };
        if (action == QLatin1String("Pin"))
            return titleOf([&](const LaterItem& laid) { return now(laid) && now(laid)->pinned != laid.pinned; });
        if (action == QLatin1String("Delete"))
            return titleOf([&](const LaterItem& laid) { return !now(laid); });
        if (action == QLatin1String("Copy")) {
            const QString copied = QGuiApplication::clipboard()->text();
            return copied.isEmpty() ? std::nullopt : titleOf([&](const LaterItem& laid) {
                return laid.url.value_or(laid.text.value_or(laid.title)) == copied;
            });
        }
        if (action == QLatin1String("Open all")) {
            QStringList titles;
            for (const QString& url : std::as_const(m_links.urls))
                titles << titleOf([&](const LaterItem& laid) { return laid.url == url; }).value_or("<" + url + ">");
            return titles.isEmpty() ? std::nullopt : std::optional(titles.join(" | "));
        }
        // A click: a link opens, a note unfolds.
        if (!m_links.urls.isEmpty())
            return titleOf([&](const LaterItem& laid) { return laid.url == m_links.urls.join(" | "); });
        const auto* tab = window->contentItem()->findChild<LaterTabModel*>();
        if (!tab || tab->expanded().isEmpty())
            return std::nullopt;
        return titleOf([&](const LaterItem& laid) { return laid.idText() == tab->expanded(); });
    }
};

// ---- Reminders: All and the list chips; the check circle and the open button.

QByteArray todo(const QString& uid, const QString& title, const QByteArray& extra = {})
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:" + uid.toUtf8() + "\r\nSUMMARY:" + title.toUtf8()
        + "\r\nSTATUS:NEEDS-ACTION\r\n" + extra + "END:VTODO\r\nEND:VCALENDAR\r\n";
}

class RemindersList final : public FilteredList {
    struct Laid {
        QString list, uid, title;
        QByteArray extra;
    };
    // In two lists, in sections by due date, so that neither list's rows sit together.
    const QList<Laid> m_laid{
        {"home", "a", "Pay rent", "DUE;VALUE=DATE:20260309\r\n"},
        {"work", "b", "Send report", "DUE;VALUE=DATE:20260310\r\nURL:https://www.example.com/report\r\n"},
        {"home", "c", "Call bank", "DUE;VALUE=DATE:20260311\r\nURL:https://www.example.com/bank\r\n"},
        {"work", "d", "Plan offsite", "DUE;VALUE=DATE:20260312\r\n"},
        {"home", "e", "Water plants", {}},
        {"work", "f", "Book room", {}},
    };
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RemindersStore> m_store;
    std::unique_ptr<QSignalSpy> m_opened;
    NotchModel m_model{Defaults::shared()};

public:
    QStringList filters() const override { return {"All", "Home", "Work", "Home > Work"}; }
    QStringList actions() const override { return {"Complete", "Open"}; }
    QString titleName() const override { return QStringLiteral("reminderTitle"); }
    int total() const override { return int(m_laid.size()); }

    std::unique_ptr<QQuickView> show() override
    {
        m_opened.reset();
        m_store.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        for (const auto& [id, title, color] : {std::tuple{"home", "Home", "#FF3B30"}, std::tuple{"work", "Work", "#007AFF"}}) {
            QDir().mkpath(m_dir->filePath(id));
            if (!AtomicFile::write(m_dir->filePath(QString::fromLatin1(id) + "/displayname"), title)
                || !AtomicFile::write(m_dir->filePath(QString::fromLatin1(id) + "/color"), color))
                return nullptr;
        }
        for (const Laid& r : m_laid)
            if (!AtomicFile::write(m_dir->filePath(r.list + '/' + r.uid + ".ics"), todo(r.uid, r.title, r.extra)))
                return nullptr;
        m_store = std::make_unique<RemindersStore>(m_dir->path());
        QSignalSpy loaded(m_store.get(), &RemindersStore::loaded);
        m_store->requestAccess();
        if (!loaded.wait(5000) || m_store->items().size() != m_laid.size())
            return nullptr;
        m_opened = std::make_unique<QSignalSpy>(m_store.get(), &RemindersStore::openRequested);
        ViewHarness::stores() = {m_store.get(), &m_model};
        return ViewHarness::show("Reminders/RemindersView", QSize(600, 600));
    }

    void filter(QQuickView* window, const QString& filter) override
    {
        if (filter != QLatin1String("All"))
            clickChip(window, QStringLiteral("listChip"), filter);
    }

    void act(QQuickView* window, QQuickItem* title, const QString& action) override
    {
        QQuickItem* row = up(title, QStringLiteral("reminderRow"));
        if (action == QLatin1String("Complete")) {
            ViewHarness::click(window, ViewHarness::item(row, "checkCircle"));
        } else {
            hover(window, row);
            QQuickItem* open = nullptr;
            QTRY_VERIFY((open = ViewHarness::item(row, "openButton")) && open->opacity() > 0.99);
            ViewHarness::click(window, open);
        }
    }

    std::optional<QString> reached(QQuickView*, const QString& action) override
    {
        QStringList out;
        if (action == QLatin1String("Complete")) {
            for (const Laid& r : m_laid)
                if (std::none_of(m_store->items().begin(), m_store->items().end(),
                                 [&](const RemindersStore::Item& item) { return item.id == r.uid; }))
                    out << r.title;
        } else {
            // A link opens; one without opens its file.
            for (const QList<QVariant>& args : std::as_const(*m_opened)) {
                const QUrl url = args.first().toUrl();
                for (const Laid& r : m_laid)
                    if ((url.isLocalFile() && url.fileName() == r.uid + ".ics") || r.extra.contains("URL:" + url.toString().toUtf8()))
                        out << r.title;
            }
        }
        return out.isEmpty() ? std::nullopt : std::optional(out.join(" | "));
    }
};

// ---- The command bar: the typed query; a click, and Return on the row hovered.

class ClipHost : public ModelHost {
public:
    ClipboardStore clips{Defaults::shared()};
    ClipboardStore* clipboard() override { return &clips; }
};

class CommandList final : public FilteredList {
    ClipHost m_host;
    CommandStore m_store{Defaults::shared(), [this] { return &m_host; }, [] { return fixedNow(); }};
    QList<CommandItem> m_ranked; // as shown when the action was taken

public:
    CommandList() { ViewHarness::stores() = {&m_host.notch, &m_store}; }
    QStringList filters() const override { return {"conv", "tab", "set"}; }
    QStringList actions() const override { return {"click", "Return"}; }
    QString titleName() const override { return QStringLiteral("commandRow"); }
    int total() const override { return std::numeric_limits<int>::max(); }
    QString plainTitle(QQuickItem* row) const override { return plain(row->property("title").toString()); }

    std::unique_ptr<QQuickView> show() override
    {
        storeUsage(QJsonValue::Undefined);
        ViewHarness::stores() = {&m_host.notch, &m_store};
        m_store.open(QString());
        return ViewHarness::show("Command/CommandBarView", {656, 400});
    }

    void filter(QQuickView* window, const QString& filter) override
    {
        type(window, ViewHarness::item(window->contentItem(), "commandField"), filter);
        QTRY_COMPARE(m_store.query(), filter);
    }

    void act(QQuickView* window, QQuickItem* row, const QString& action) override
    {
        m_ranked = m_store.results();
        const QPoint centre = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        if (action == QLatin1String("click")) {
            QTest::mouseClick(window, Qt::LeftButton, {}, centre);
        } else {
            QTest::mouseMove(window, centre - QPoint(0, 1));
            QTest::mouseMove(window, centre);
            QTRY_COMPARE(m_store.results().value(m_store.selected()).title, row->property("title").toString());
            QTest::keyClick(window, Qt::Key_Return);
        }
    }

    std::optional<QString> reached(QQuickView*, const QString&) override
    {
        // Running an entry remembers it by its id.
        const QJsonObject used = Defaults::shared().get(Settings::commandUsage);
        QStringList out;
        for (const CommandItem& item : std::as_const(m_ranked))
            if (used.contains(item.id))
                out << plain(item.title);
        return out.isEmpty() ? std::nullopt : std::optional(out.join(" | "));
    }
};

// ---- The widget gallery: the category chips; a card opens its form, whose button adds it.

class GalleryList final : public FilteredList {
    // The running app as far as adding goes: the flash names the entry added.
    struct Host final : WidgetBuilder::Host {
        QStringList added;
        void flash(const QString&, const QString& text, const QString&, double) override { added << text; }
    } m_host;
    NotchModel m_model{Defaults::shared()};
    std::unique_ptr<CustomWidgetStore> m_widgets;
    std::unique_ptr<WidgetBuilder> m_builder;

public:
    QStringList filters() const override { return {"All", "Everyday", "Money", "Work", "Money > Work"}; }
    QStringList actions() const override { return {"click", "Add"}; }
    QString titleName() const override { return QStringLiteral("galleryTitle"); }
    int total() const override { return int(Gallery::all().size()); }

    std::unique_ptr<QQuickView> show() override
    {
        m_builder.reset();
        m_widgets.reset();
        QDir(Paths::widgets()).removeRecursively();
        m_widgets = std::make_unique<CustomWidgetStore>(Defaults::shared());
        m_builder = std::make_unique<WidgetBuilder>(Defaults::shared(), m_host);
        m_host.added.clear();
        ViewHarness::stores() = {m_builder.get(), m_widgets.get(), &m_model};
        return ViewHarness::show("Gallery/GalleryView", QSize(656, 480));
    }

    void filter(QQuickView* window, const QString& filter) override
    {
        if (filter == QLatin1String("All"))
            return;
        // A chip is known by its label.
        QQuickItem* chip = nullptr;
        const std::function<void(QQuickItem*)> find = [&](QQuickItem* i) {
            if (i->property("selected").isValid() && i->property("modelData").toString() == filter)
                chip = i;
            for (QQuickItem* child : i->childItems())
                find(child);
        };
        find(window->contentItem());
        QVERIFY2(chip, qPrintable(filter));
        ViewHarness::click(window, chip);
        QTRY_VERIFY(chip->property("selected").toBool());
    }

    void act(QQuickView* window, QQuickItem* title, const QString& action) override
    {
        ViewHarness::click(window, title);
        if (action == QLatin1String("Add")) {
            QQuickItem* add = nullptr;
            QTRY_VERIFY((add = ViewHarness::item(window->contentItem(), "addToNotch")) && add->opacity() > 0.99);
            QTRY_VERIFY(qAbs(add->parentItem()->parentItem()->x()) < 1); // the form in place
            ViewHarness::click(window, add);
        }
    }

    std::optional<QString> reached(QQuickView* window, const QString& action) override
    {
        if (action == QLatin1String("Add"))
            return m_host.added.isEmpty() ? std::nullopt : std::optional(m_host.added.join(" | "));
        // The form open, headed by the entry's title.
        if (!window->rootObject()->property("hasPicked").toBool())
            return std::nullopt;
        QQuickItem* picked = ViewHarness::item(window->contentItem(), "pickedTitle");
        return picked ? std::optional(picked->property("text").toString()) : std::nullopt;
    }
};

// ---- The settings sidebar: the typed search; a click on a page's row, and Return on it once
// Tab has reached it from the search field.

class SettingsList final : public FilteredList {
    CustomWidgetStore m_custom{Defaults::shared()};
    NotchModel m_model{Defaults::shared()};
    UsageStore m_usage{Defaults::shared()};
    SettingsHost m_host;
    std::unique_ptr<SettingsPanes> m_panes{SettingsPanes::withoutApp(Defaults::shared(), &m_model, &m_custom, &m_usage, nullptr)};
    // The page the window opens on, which no search below finds.
    static constexpr const char* start = "about";

public:
    QStringList filters() const override { return {"search: agent", "search: tabs", "search: cl", "search: paste"}; }
    QStringList actions() const override { return {"click", "Return"}; }
    QString titleName() const override { return QStringLiteral("sidebarTitle"); }
    int total() const override { return 7; }

    std::unique_ptr<QQuickView> show() override
    {
        Defaults::shared().set(Settings::settingsPage, QString::fromLatin1(start));
        ViewHarness::stores() = {&m_custom, &m_model, &m_usage, &m_host, m_panes.get()};
        auto window = ViewHarness::show("Settings/SettingsView", {942, 704});
        if (window) {
            window->requestActivate();
            if (!QTest::qWaitForWindowActive(window.get()))
                return nullptr;
        }
        return window;
    }

    void filter(QQuickView* window, const QString& filter) override
    {
        type(window, ViewHarness::item(window->contentItem(), "settingsSearch"), filter.mid(8));
    }

    void act(QQuickView* window, QQuickItem* title, const QString& action) override
    {
        if (action == QLatin1String("click")) {
            ViewHarness::click(window, title);
            return;
        }
        QQuickItem* button = up(title, QStringLiteral("sidebarRow"));
        for (int press = 0; press < 20 && window->activeFocusItem() != button; ++press)
            QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(window->activeFocusItem(), button);
        QTest::keyClick(window, Qt::Key_Return);
    }

    std::optional<QString> reached(QQuickView* window, const QString&) override
    {
        // Another page, its header and its pane shown.
        const auto* controller = window->rootObject()->property("controller").value<QObject*>();
        QQuickItem* header = ViewHarness::item(window->contentItem(), "paneHeader");
        if (!controller || !header || controller->property("page").toString() == QLatin1String(start))
            return std::nullopt;
        const QUrl source = controller->property("paneSource").toUrl();
        const QList<QQuickItem*> all = window->contentItem()->findChildren<QQuickItem*>();
        const bool loaded = source.isEmpty() || std::any_of(all.begin(), all.end(), [&](const QQuickItem* item) {
                                return item->inherits("QQuickLoader") && item->property("source").toUrl() == source
                                    && item->property("item").value<QQuickItem*>() != nullptr;
                            });
        return loaded ? std::optional(header->property("title").toString()) : std::nullopt;
    }
};

// ---- Agents: the sessions in their groups, old idle ones folded away or shown; a click on a
// row, and its Reply, Open and hide buttons.

class AgentsList final : public FilteredList {
    SetUpAgents m_hooks; // every hook in place: no bar under the list
    std::unique_ptr<AgentStore> m_store;
    QStringList m_jumped;
    // A row's title as the tab reads it.
    static QString titleOf(const AgentSession& s) { return s.titleText().isEmpty() ? s.shownProject() : s.titleText(); }
    QStringList m_laid;

public:
    // "All" unfolds the old idle sessions; "Folded" is how the tab opens.
    QStringList filters() const override { return {"Folded", "All", "All > Folded"}; }
    QStringList actions() const override { return {"click", "Reply", "Open", "Hide"}; }
    QString titleName() const override { return QStringLiteral("title"); }
    int total() const override { return 8; }
    bool partial(const QString& action) const override { return action != QLatin1String("click"); }

    std::unique_ptr<QQuickView> show() override
    {
        m_store.reset();
        Paths::prepare();
        SpoolFixture::clearFolders();
        m_store = std::make_unique<AgentStore>();
        m_store->setJump([this](const AgentSession& s) { m_jumped << titleOf(s); });
        m_jumped.clear();
        // The list's order (by state) is not the tab's (by group), and the old idle sessions
        // sit among the others in it.
        SpoolFixture::send(*m_store, "wait-a", "UserPromptSubmit", 250);
        SpoolFixture::send(*m_store, "wait-a", "Notification", 200, {{"message", "Claude is waiting for your input"}});
        SpoolFixture::send(*m_store, "done-a", "Stop", 100);
        SpoolFixture::send(*m_store, "busy-a", "UserPromptSubmit", 20);
        SpoolFixture::send(*m_store, "old-a", "SessionStart", 5 * 3600);
        SpoolFixture::send(*m_store, "fresh-a", "SessionStart", 3600);
        SpoolFixture::send(*m_store, "wait-b", "UserPromptSubmit", 350);
        SpoolFixture::send(*m_store, "wait-b", "Notification", 300, {{"message", "Claude is waiting for your input"}});
        SpoolFixture::send(*m_store, "old-b", "SessionStart", 4 * 3600);
        SpoolFixture::send(*m_store, "fresh-b", "SessionStart", 1800);
        m_laid.clear();
        for (const AgentSession& s : m_store->sessions())
            m_laid << titleOf(s);
        if (m_laid.size() != total())
            return nullptr;
        ViewHarness::stores() = {m_store.get(), static_cast<AgentSetup*>(&m_hooks)};
        return ViewHarness::show("Agents/AgentsView", QSize(640, 900));
    }

    void filter(QQuickView* window, const QString& filter) override
    {
        const bool unfolded = ViewHarness::texts(window->contentItem(), "olderText") == QStringList{"Hide older sessions"};
        if (unfolded == (filter == QLatin1String("All")))
            return;
        ViewHarness::click(window, ViewHarness::item(window->contentItem(), "olderButton"));
        QTRY_COMPARE(window->rootObject()->property("showOlder").toBool(), filter == QLatin1String("All"));
    }

    bool offers(QQuickItem* title, const QString& action) const override
    {
        // A session that needs the user offers Reply in place of Open and hide.
        const bool needsYou = upTo(title, "needsYou")->property("needsYou").toBool();
        return action == QLatin1String("click") || needsYou == (action == QLatin1String("Reply"));
    }

    void act(QQuickView* window, QQuickItem* title, const QString& action) override
    {
        QQuickItem* row = upTo(title, "needsYou");
        if (action == QLatin1String("click")) {
            ViewHarness::click(window, title);
            return;
        }
        const QString name = action == QLatin1String("Reply") ? QStringLiteral("needsPill")
            : action == QLatin1String("Open")                 ? QStringLiteral("open")
                                                              : QStringLiteral("close");
        hover(window, row);
        QQuickItem* button = nullptr;
        QTRY_VERIFY2((button = ViewHarness::item(row, name)) && button->opacity() > 0.99, qPrintable(action));
        ViewHarness::click(window, button);
    }

    std::optional<QString> reached(QQuickView*, const QString& action) override
    {
        if (action != QLatin1String("Hide"))
            return m_jumped.isEmpty() ? std::nullopt : std::optional(m_jumped.join(" | "));
        QStringList gone = m_laid;
        for (const AgentSession& s : m_store->sessions())
            gone.removeOne(titleOf(s));
        return gone.isEmpty() ? std::nullopt : std::optional(gone.join(" | "));
    }
};

std::unique_ptr<FilteredList> makeList(const QString& name)
{
    if (name == QLatin1String("Clipboard"))
        return std::make_unique<ClipboardList>();
    if (name == QLatin1String("Later"))
        return std::make_unique<LaterList>();
    if (name == QLatin1String("Reminders"))
        return std::make_unique<RemindersList>();
    if (name == QLatin1String("Command bar"))
        return std::make_unique<CommandList>();
    if (name == QLatin1String("Widget gallery"))
        return std::make_unique<GalleryList>();
    if (name == QLatin1String("Settings"))
        return std::make_unique<SettingsList>();
    if (name == QLatin1String("Agents"))
        return std::make_unique<AgentsList>();
    return nullptr;
}

const QStringList listNames{"Clipboard", "Later", "Reminders", "Command bar", "Widget gallery", "Settings", "Agents"};

} // namespace

class TestFilteredRows : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }
    void cleanup() { ViewHarness::stores().clear(); }

    void rowActionsReachTheRowShown_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("action");
        // CTest runs each list as an entry of its own, side by side: HALVANE_FILTERED_LIST names it.
        const QString only = qEnvironmentVariable("HALVANE_FILTERED_LIST");
        if (!only.isEmpty() && !listNames.contains(only))
            QFAIL(qPrintable(QStringLiteral("HALVANE_FILTERED_LIST names no list: ") + only));
        const QString entries = qEnvironmentVariable("HALVANE_FILTERED_ENTRIES");
        if (!entries.isEmpty() && entries.split(QLatin1Char(',')) != listNames)
            QFAIL(qPrintable(QStringLiteral("CTest's entries (tests/Views/CMakeLists.txt) name other lists than the table: ") + entries));
        for (const QString& name : listNames) {
            if (!only.isEmpty() && name != only)
                continue;
            const auto list = makeList(name);
            for (const QString& filter : list->filters())
                for (const QString& action : list->actions())
                    QTest::addRow("%s / %s / %s", qPrintable(name), qPrintable(filter), qPrintable(action))
                        << name << filter << action;
        }
    }
    void rowActionsReachTheRowShown()
    {
        QFETCH(QString, list);
        QFETCH(QString, filter);
        QFETCH(QString, action);
        const auto under = makeList(list);
        QVERIFY(under);
        // The rows the filter shows, by title, from a first look.
        QStringList shown;
        {
            const auto window = under->show();
            QVERIFY(window);
            applyFilter(*under, window.get(), filter);
            if (QTest::currentTestFailed())
                return;
            for (QQuickItem* title : restingRows(window.get(), under->titleName()))
                shown << under->plainTitle(title);
            QVERIFY2(!shown.isEmpty(), "the filter shows no row");
            if (filter != QLatin1String("All"))
                QVERIFY2(shown.size() < under->total(), "the filter hides no row");
        }

        if (under->wholeList(action)) {
            const auto window = under->show();
            QVERIFY(window);
            applyFilter(*under, window.get(), filter);
            QStringList expected;
            QList<QQuickItem*> rows = restingRows(window.get(), under->titleName());
            for (QQuickItem* title : std::as_const(rows))
                if (under->offers(title, action))
                    expected << under->plainTitle(title);
            if (!under->offeredFor(window.get(), action, expected))
                return;
            under->act(window.get(), rows.first(), action);
            std::optional<QString> got;
            QTRY_VERIFY((got = under->reached(window.get(), action)).has_value());
            QCOMPARE(*got, expected.join(" | "));
            return;
        }

        // Each row in turn, on a fresh fixture: the action reaches it and nothing else.
        int acted = 0;
        for (int place = 0; place < shown.size(); ++place) {
            const auto window = under->show();
            QVERIFY(window);
            applyFilter(*under, window.get(), filter);
            const QList<QQuickItem*> rows = restingRows(window.get(), under->titleName());
            QVERIFY(rows.size() > place);
            QQuickItem* title = rows[place];
            const QString read = under->plainTitle(title);
            QCOMPARE(read, shown[place]);
            if (!under->offers(title, action))
                continue;
            under->act(window.get(), title, action);
            if (QTest::currentTestFailed())
                return;
            std::optional<QString> got;
            QTRY_VERIFY2((got = under->reached(window.get(), action)).has_value(), qPrintable(read));
            QCOMPARE(*got, read);
            ++acted;
        }
        if (!under->partial(action))
            QCOMPARE(acted, shown.size());
        else if (action != QLatin1String("Open link")) // a filter may show no link
            QVERIFY2(acted > 0, "no row shown offers the action");
    }
};

HALVANE_TEST_GUI_MAIN(TestFilteredRows)
#include "tst_filteredrows.moc"
