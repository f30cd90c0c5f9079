#include "App/TestProbe.h"

#include "Actions/FileActions.h"
#include "Agents/AgentStore.h"
#include "Command/CommandStore.h"
#include "Custom/CustomWidget.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/WidgetBuilder.h"
#include "Editor/ScreenshotStore.h"
#include "Editor/ShotDocument.h"
#include "Notch/AppActions.h"
#include "Platform/Files/FileManager.h"
#include "Platform/Apps/LoginItem.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTab.h"
#include "Notch/NotchWindowController.h"
#include "Support/Defaults.h"
#include "Support/WorkPool.h"
#include "Support/Settings/AppSettings.h"
#include "Views/AppWindow.h"
#include "Widgets/ClipboardStore.h"
#include "Widgets/LaterStore.h"
#include "Widgets/RemindersStore.h"
#include "Widgets/ShelfStore.h"
#include "Widgets/ToolEngines/DesktopQuickTools.h"

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QWidget>
#include <QThreadPool>

#include <private/qabstractanimation_p.h>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

// The desktop's tools as the probe fakes them: what a user would pick or capture is a picture
// drawn here, and what would reveal a file is counted with what opened.
class TestProbe::Fakes final : public ShotCapture, public QuickToolsServices {
public:
    explicit Fakes(TestProbe& probe)
        : m_probe(probe)
    {
    }

    static QImage picture()
    {
        QImage image(960, 600, QImage::Format_RGB32);
        image.fill(QColor(236, 240, 244));
        QPainter painter(&image);
        painter.fillRect(60, 60, 380, 220, QColor(40, 110, 220));
        painter.setPen(Qt::black);
        QFont font;
        font.setPixelSize(48);
        painter.setFont(font);
        painter.drawText(QRect(0, 320, 960, 200), Qt::AlignCenter, QStringLiteral("Walk 42"));
        return image;
    }

    void capture(const QString& target, RegionCapture::Done done) override
    {
        picture().save(target, "PNG");
        QTimer::singleShot(0, qApp, [done] { done(std::nullopt); });
    }

    std::optional<QString> clipboardText() const override { return m_desktop.clipboardText(); }
    void setClipboardText(const QString& text) override { m_desktop.setClipboardText(text); }
    void setClipboardImage(const QImage& image) override { m_desktop.setClipboardImage(image); }
    void reveal(const QString& path) override { m_probe.opened(QUrl::fromLocalFile(path)); }
    void pickColor(QObject* context, std::function<void(std::optional<QColor>, std::optional<RegionCapture::Unavailable>)> done) override
    {
        QTimer::singleShot(0, context, [done] { done(QColor(40, 110, 220), std::nullopt); });
    }
    void captureRegion(const QString& path, QObject* context, RegionCapture::Done done) override
    {
        picture().save(path, "PNG");
        QTimer::singleShot(0, context, [done] { done(std::nullopt); });
    }
    QImage makeQr(const QString& text) const override { return m_desktop.makeQr(text); }
    std::optional<QString> readQr(const QImage& image) const override { return m_desktop.readQr(image); }

private:
    TestProbe& m_probe;
    DesktopQuickTools m_desktop;
};

namespace {

// A type's name as the scene shows it: "PillButton" for a QML file's type, "MouseArea" for Qt's.
QString typeName(const QObject* object)
{
    // A type made afresh (a pane its loader loads again) may carry more than one numbered suffix.
    static const QRegularExpression suffix(QStringLiteral("(_QML(TYPE)?_\\d+)+$"));
    QString name = QString::fromLatin1(object->metaObject()->className()).remove(suffix);
    if (name.startsWith(QLatin1String("QQuick")))
        name = name.mid(6);
    return name;
}

QString windowId(const QWindow* window)
{
    if (!window->objectName().isEmpty())
        return window->objectName();
    return window->title().isEmpty() ? typeName(window) : window->title();
}

// The item's place in its window: each step its object name, or its type and its index among
// its siblings of that type.
QString scenePath(QQuickItem* item)
{
    QStringList steps;
    for (QQuickItem* at = item; at && at->parentItem(); at = at->parentItem()) {
        if (!at->objectName().isEmpty()) {
            steps.prepend(at->objectName());
            continue;
        }
        const QString type = typeName(at);
        int index = 0;
        for (QQuickItem* sibling : at->parentItem()->childItems()) {
            if (sibling == at)
                break;
            if (typeName(sibling) == type)
                ++index;
        }
        steps.prepend(index ? type + QLatin1Char('[') + QString::number(index) + QLatin1Char(']') : type);
    }
    return windowId(item->window()) + QLatin1Char('/') + steps.join(QLatin1Char('/'));
}

// QObject's own test of a signal's handlers, which it offers its subclasses only.
struct SignalPeek : QObject {
    static constexpr auto test = &SignalPeek::isSignalConnected;
};

// Whether the object's signal of that name, in any of its signatures, has a handler (in QML or C++).
bool connected(const QObject* object, const char* signal)
{
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i)
        if (const QMetaMethod m = meta->method(i); m.methodType() == QMetaMethod::Signal && m.name() == signal
            && (object->*SignalPeek::test)(m))
            return true;
    return false;
}

// The item's enabled tap handlers that take `button`.
QList<QObject*> tapHandlers(const QQuickItem* item, Qt::MouseButton button)
{
    QList<QObject*> out;
    for (QObject* child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool()
            && (child->property("acceptedButtons").toInt() & button))
            out << child;
    return out;
}

QObject* tapHandler(const QQuickItem* item)
{
    const QList<QObject*> left = tapHandlers(item, Qt::LeftButton);
    return left.isEmpty() ? tapHandlers(item, Qt::RightButton).value(0) : left.first();
}

bool takesPress(const QQuickItem* item)
{
    return item->isEnabled() && ((item->acceptedMouseButtons() & (Qt::LeftButton | Qt::RightButton)) || tapHandler(item));
}

// What a user acts on in the item, or nothing: Flickables scroll rather than act, and a read-only
// text only selects.
QString kind(const QQuickItem* item)
{
    if (item->inherits("QQuickFlickable") || item->inherits("QQuickPopupItem"))
        return {};
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return item->property("readOnly").toBool() ? QString() : QStringLiteral("field");
    if (item->inherits("QQuickSwitch") || item->inherits("QQuickCheckBox") || item->inherits("QQuickRadioButton"))
        return QStringLiteral("switch");
    if (item->inherits("QQuickMenuItem"))
        return QStringLiteral("menuitem");
    if (item->inherits("QQuickAbstractButton"))
        return QStringLiteral("button");
    if (item->inherits("QQuickSlider") || item->inherits("QQuickRangeSlider") || item->inherits("QQuickDial"))
        return QStringLiteral("slider");
    if (item->inherits("QQuickComboBox") || item->inherits("QQuickSpinBox"))
        return QStringLiteral("combo");
    if (item->inherits("QQuickMouseArea")) {
        const auto buttons = item->acceptedMouseButtons();
        if (buttons & Qt::LeftButton)
            return QStringLiteral("mouse");
        return buttons & Qt::RightButton ? QStringLiteral("menuarea") : QString();
    }
    // A tap handler that only answers a double tap, or takes the right button only, is walked by
    // its gesture (gestures() below), not by a single left click.
    for (const QObject* tap : tapHandlers(item, Qt::LeftButton))
        if (connected(tap, "tapped") || connected(tap, "singleTapped") || connected(tap, "pressedChanged"))
            return QStringLiteral("tap");
    return {};
}

// What else than a plain click the item answers: a double click, a right click that opens a
// menu. Each is walked as a control of its own, its path the item's with the gesture after "#".
QStringList gestures(const QQuickItem* item)
{
    QStringList out;
    bool twice = item->inherits("QQuickMouseArea") && connected(item, "doubleClicked");
    for (const QObject* tap : tapHandlers(item, Qt::LeftButton))
        twice = twice || connected(tap, "doubleTapped");
    if (twice)
        out << QStringLiteral("double");
    if (!tapHandlers(item, Qt::RightButton).isEmpty())
        out << QStringLiteral("menuarea");
    return out;
}

QString textOf(const QQuickItem* item, int depth = 0)
{
    for (const char* name : {"text", "title", "label", "help", "placeholderText"}) {
        const QVariant value = item->property(name);
        if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
            return value.toString().left(60);
    }
    if (depth < 3)
        for (QQuickItem* child : item->childItems())
            if (child->isVisible())
                if (const QString text = textOf(child, depth + 1); !text.isEmpty())
                    return text;
    return {};
}

double shownOpacity(const QQuickItem* item)
{
    double opacity = 1;
    for (const QQuickItem* at = item; at; at = at->parentItem())
        opacity *= at->opacity();
    return opacity;
}

// The items under `scene` in the order the window offers them a press: children above their
// parent, the higher z above, the later sibling above the earlier, nothing outside a clipping
// ancestor.
void itemsAt(QQuickItem* item, QPointF scene, QList<QQuickItem*>& out)
{
    if (!item->isVisible())
        return;
    const QPointF local = item->mapFromScene(scene);
    if (item->clip() && !item->contains(local))
        return;
    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        itemsAt(*it, scene, out);
    if (takesPress(item) && item->contains(local))
        out << item;
}

// Whether a press that reaches the item stops there. Pointer handlers alone (a tap, a hover, a
// passive watcher such as a tooltip's) grab passively, so the press goes on to the items below.
bool stopsPress(const QQuickItem* item)
{
    const QString k = kind(item);
    // A scroll bar takes the press, shown or not: a list's bar that has nothing to scroll still
    // lies over the list's edge.
    return (!k.isEmpty() && k != QLatin1String("tap")) || item->inherits("QQuickPopupItem") || item->inherits("QQuickScrollBar");
}

// Whether a press at `scene` reaches the item: the item is under it, and nothing above it (but
// its own parts that act on nothing) stops the press first.
bool pressReaches(QQuickItem* item, QPointF scene)
{
    QList<QQuickItem*> hits;
    itemsAt(item->window()->contentItem(), scene, hits);
    for (QQuickItem* hit : hits) {
        if (hit == item)
            return true;
        if (item->isAncestorOf(hit) && kind(hit).isEmpty())
            continue;
        if (stopsPress(hit))
            return false;
    }
    return false;
}

// The part of the item its window shows, in scene coordinates: inside the window and every
// clipping ancestor (a list scrolled past it shows none of it).
QRectF shownRect(QQuickItem* item)
{
    QQuickWindow* window = item->window();
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                      .intersected(QRectF(0, 0, window->width(), window->height()));
    for (QQuickItem* at = item->parentItem(); at; at = at->parentItem())
        if (at->clip())
            rect = rect.intersected(at->mapRectToScene(QRectF(0, 0, at->width(), at->height())));
    return rect;
}

// A point on screen where a press reaches the item, the middle first: none when every point of
// it that shows in its window is covered.
std::optional<QPoint> reachablePoint(QQuickItem* item)
{
    QQuickWindow* window = item->window();
    const QRectF inWindow = shownRect(item);
    if (inWindow.isEmpty())
        return std::nullopt;
    static const double steps[] = {0.5, 0.25, 0.75, 0.1, 0.9};
    for (double fy : steps)
        for (double fx : steps) {
            const QPointF scene(inWindow.x() + inWindow.width() * fx, inWindow.y() + inWindow.height() * fy);
            if (pressReaches(item, scene))
                return window->mapToGlobal(scene.toPoint());
        }
    return std::nullopt;
}

// What takes a press meant for the middle of the item, when none reaches it: said beside a
// control found covered, so its fault names what is in the way (a part of its own that acts, or
// nothing at all when the press finds no taker there).
QString coverOf(QQuickItem* item)
{
    QList<QQuickItem*> hits;
    itemsAt(item->window()->contentItem(), shownRect(item).center(), hits);
    for (QQuickItem* hit : hits) {
        if (hit == item)
            return {};
        if (stopsPress(hit))
            return scenePath(hit);
    }
    return QStringLiteral("nothing: no item under its middle takes a press");
}

// Whether the item, or the item it is part of, is the choice already made: a segment, chip, swatch or
// tool marked selected or current, where picking it again changes nothing.
bool chosen(const QQuickItem* item)
{
    for (int depth = 0; item && depth < 3; ++depth, item = item->parentItem())
        for (const char* name : {"selected", "current", "on"})
            if (const QVariant value = item->property(name); value.typeId() == QMetaType::Bool && value.toBool())
                return true;
    return false;
}

// Whether the item is one of a set of choices (it, or the item it is part of, says whether it is
// the one selected or current), so a click on it must make it the choice.
bool choice(const QQuickItem* item)
{
    for (int depth = 0; item && depth < 3; ++depth, item = item->parentItem())
        for (const char* name : {"selected", "current", "on"})
            if (item->property(name).typeId() == QMetaType::Bool)
                return true;
    return false;
}

// The coding agent's session the item shows a row of, if any: the walker acts only on the
// sessions it started itself.
QString sessionOf(const QQuickItem* item)
{
    for (; item; item = item->parentItem()) {
        const QVariant session = item->property("session");
        if (!session.isValid())
            continue;
        if (const QMetaObject* meta = session.metaType().metaObject()) {
            const int index = meta->indexOfProperty("sessionId");
            if (index >= 0)
                return meta->property(index).readOnGadget(session.constData()).toString();
        }
    }
    return {};
}

// The row of a list the item is part of, by what the row shows of its store: a note's, clip's
// or reminder's id, a shelved file's path, a tab's title in the settings; empty outside a row.
// The walker judges a row's Delete or Pin by the row it was clicked in, or whose menu it was
// picked in.
QString rowOf(const QQuickItem* item)
{
    for (; item; item = item->parentItem()) {
        // An item of a menu: the row of the item the menu belongs to.
        if (item->inherits("QQuickPopupItem"))
            for (const QObject* at = item; at; at = at->parent())
                if (at->inherits("QQuickPopup"))
                    return rowOf(at->property("parent").value<QQuickItem*>());
        for (const char* name : {"itemId", "itemID"})
            if (const QVariant id = item->property(name); id.typeId() == QMetaType::QString && !id.toString().isEmpty())
                return id.toString();
        if (typeName(item) == QLatin1String("ShelfTile"))
            return item->property("path").toString();
        if (typeName(item) == QLatin1String("TabRow"))
            return item->property("title").toString();
    }
    return {};
}

void collect(QQuickItem* item, QJsonArray& out)
{
    if (!item->isVisible() || !item->isEnabled() || item->width() <= 0 || item->height() <= 0
        || shownOpacity(item) < 0.02)
        return;
    QStringList kinds = gestures(item);
    if (const QString k = kind(item); !k.isEmpty())
        kinds.prepend(k);
    for (const QString& k : kinds) {
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QPoint topLeft = item->window()->mapToGlobal(scene.topLeft().toPoint());
        const bool gesture = k == QLatin1String("double") || (k == QLatin1String("menuarea") && !item->inherits("QQuickMouseArea"));
        QJsonObject entry{{"path", scenePath(item) + (gesture ? QStringLiteral("#") + k : QString())},
                          {"kind", k},
                          {"text", textOf(item)},
                          {"rect", QJsonArray{topLeft.x(), topLeft.y(), qRound(scene.width()), qRound(scene.height())}}};
        // A switch is on or off, never the choice among others.
        const bool choosable = k != QLatin1String("switch");
        if (choosable && chosen(item))
            entry.insert(QStringLiteral("chosen"), true);
        else if (choosable && choice(item))
            entry.insert(QStringLiteral("choice"), true);
        if (const QString session = sessionOf(item); !session.isEmpty())
            entry.insert(QStringLiteral("session"), session);
        if (const QString row = rowOf(item); !row.isEmpty())
            entry.insert(QStringLiteral("row"), row);
        // A switch, and a button that stays down (a segment of a choice), says whether it is on.
        if (k == QLatin1String("switch") || (k == QLatin1String("button") && item->property("checkable").toBool()))
            entry.insert(QStringLiteral("checked"), item->property("checked").toBool());
        // Where a slider's handle is, 0 to 1, so a click can land away from it.
        if (k == QLatin1String("slider"))
            entry.insert(QStringLiteral("position"), item->property("position").toDouble());
        // Shown in part only (a row at the edge of its list) says "clipped", so the wheel can
        // bring all of it in.
        const QRectF shownPart = shownRect(item);
        if (shownPart.isEmpty())
            entry.insert(QStringLiteral("scrolledAway"), true);
        else if (const auto at = reachablePoint(item))
            entry.insert(QStringLiteral("at"), QJsonArray{at->x(), at->y()});
        else if (const QString over = coverOf(item); !over.isEmpty())
            entry.insert(QStringLiteral("coveredBy"), over);
        if (!shownPart.isEmpty() && shownPart.height() < scene.height() * 0.8)
            entry.insert(QStringLiteral("clipped"), true);
        out << entry;
    }
    for (QQuickItem* child : item->childItems())
        collect(child, out);
}

// The first shown item of the scene named `name`, through the items as they are drawn (a pane a
// loader made isn't the QObject child of the item it is shown in).
const QQuickItem* shownNamed(const QQuickItem* item, const QString& name)
{
    if (!item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (const QQuickItem* child : item->childItems())
        if (const QQuickItem* found = shownNamed(child, name))
            return found;
    return nullptr;
}

// The help texts a resting pointer shows (tool tips): each tip's popup, which holds its content.
// Those declared in an item are its children; the attached one (`ToolTip.text`) is the engine's.
void collectTips(QObject* owner, QSet<const QQuickItem*>& tips)
{
    for (QObject* child : owner->children())
        if (child->inherits("QQuickToolTip"))
            if (const auto* content = child->property("contentItem").value<QQuickItem*>(); content && content->parentItem())
                tips.insert(content->parentItem());
}

void collectTips(QQuickItem* item, QSet<const QQuickItem*>& tips, QSet<QQmlEngine*>& engines)
{
    collectTips(item, tips);
    if (QQmlEngine* engine = qmlEngine(item); engine && !engines.contains(engine)) {
        engines.insert(engine);
        collectTips(engine, tips);
    }
    for (QQuickItem* child : item->childItems())
        collectTips(child, tips, engines);
}

// The scene as drawn; without its menus and popups when `popups` is false, so what an item of a
// menu did shows apart from the menu closing. Left out is what only answers the pointer: a tool
// tip, which comes while the pointer rests and goes at a press, and a button's background (below).
void hashScene(QQuickItem* item, QCryptographicHash& hash, const QSet<const QQuickItem*>& tips, bool popups = true)
{
    if (!item->isVisible() || item->opacity() < 0.02 || (!popups && item->inherits("QQuickPopupItem")) || tips.contains(item))
        return;
    // The layer of the window's popups shows while any does (a tool tip too): only what it holds
    // counts.
    if (item->inherits("QQuickOverlay")) {
        for (QQuickItem* child : item->childItems())
            hashScene(child, hash, tips, popups);
        return;
    }
    // Each item's place in its parent, which holds what moves it with its parent's: not its scale,
    // which a button's press springs to and back.
    hash.addData(item->metaObject()->className());
    hash.addData(QByteArray::number(qRound(item->x())) + ',' + QByteArray::number(qRound(item->y())) + ','
                 + QByteArray::number(qRound(item->width())) + ',' + QByteArray::number(qRound(item->height())) + ','
                 + QByteArray::number(qRound(item->rotation())));
    for (const char* name : {"text", "checked", "value", "currentIndex", "source", "color", "position"}) {
        const QVariant value = item->property(name);
        if (value.isValid())
            hash.addData(value.toString().toUtf8());
    }
    // A rectangle's border marks a choice (the picked colour of a palette).
    if (const QObject* border = item->property("border").value<QObject*>())
        hash.addData(border->property("color").toString().toUtf8() + border->property("width").toString().toUtf8());
    // A button's background only answers the pointer and the keyboard focus (pressed, hovered,
    // focused): the press it takes is no change it makes. Nor is a scroll bar's handle, which
    // shows while the list moves and fades after; its position is read above.
    if (item->inherits("QQuickScrollBar") || item->inherits("QQuickScrollIndicator"))
        return;
    const QQuickItem* feedback = item->inherits("QQuickAbstractButton") ? item->property("background").value<QQuickItem*>() : nullptr;
    for (QQuickItem* child : item->childItems())
        if (child != feedback)
            hashScene(child, hash, tips, popups);
}

bool shown(const QWindow* window) { return window->isVisible() && window->width() > 0; }

// The keyboard shortcuts the window answers now: those enabled whose item shows.
void collectShortcuts(QQuickWindow* window, QJsonArray& out)
{
    for (QObject* shortcut : window->findChildren<QObject*>()) {
        if (!shortcut->inherits("QQuickShortcut") || !shortcut->property("enabled").toBool())
            continue;
        auto* item = qobject_cast<QQuickItem*>(shortcut->parent());
        if (!item || !item->isVisible() || item->window() != window)
            continue;
        QStringList keys;
        for (const QVariant& sequence : shortcut->property("sequences").toList())
            keys << sequence.toString();
        if (const QString one = shortcut->property("sequence").toString(); !one.isEmpty())
            keys.prepend(one);
        if (keys.isEmpty() || keys.first().isEmpty())
            continue;
        out << QJsonObject{{"path", scenePath(item) + QStringLiteral("#key:") + keys.first()}, {"keys", keys.first()}};
    }
}

QString hashed(const QStringList& parts)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// A gadget's properties as one line.
template <class T>
QString gadgetText(const T& value)
{
    const QMetaObject& meta = T::staticMetaObject;
    QStringList parts;
    for (int i = 0; i < meta.propertyCount(); ++i)
        parts << meta.property(i).readOnGadget(&value).toString();
    return parts.join(QLatin1Char('|'));
}

// What the stores a user's controls change hold now, each read through its store: the walker
// compares them around a control whose effect is known.
QJsonObject storeDigests(AppDelegate& app)
{
    QStringList settings;
    QFile file(Defaults::shared().filePath());
    if (file.open(QIODevice::ReadOnly))
        for (const QString& key : QJsonDocument::fromJson(file.readAll()).object().keys())
            // The page the settings window shows is where it stands, not something the user set.
            if (key != Settings::settingsPage.key)
                settings << key + QLatin1Char('=') + QJsonDocument(QJsonArray{QJsonValue::fromVariant(Defaults::shared().value(key))}).toJson(QJsonDocument::Compact);
    QStringList later, clips, reminders, shelf, agents;
    for (const LaterItem& item : app.store<LaterStore>().items())
        later << gadgetText(item);
    for (const ClipItem& item : app.store<ClipboardStore>().items())
        clips << gadgetText(item);
    for (const RemindersStore::Item& item : app.store<RemindersStore>().items())
        reminders << item.id + item.title + (item.due ? item.due->toString(Qt::ISODate) : QString());
    for (const QUrl& url : app.store<ShelfStore>().files())
        shelf << url.toString();
    for (const AgentSession& session : app.store<AgentStore>().sessions())
        agents << session.sessionId + QLatin1Char('|') + QString::number(int(session.state)) + QLatin1Char('|')
                + (session.pending ? QStringLiteral("pending") : QString()) + session.message;
    const qsizetype pending = std::count_if(agents.begin(), agents.end(), [](const QString& s) { return s.contains(QLatin1String("|pending")); });
    const FileActions& actions = app.store<FileActions>();
    const ShotDocument& shot = app.store<ShotDocument>();
    const QStringList job{actions.hasJob() ? actions.jobActionRaw() : QString(), actions.jobFiles().join(QLatin1Char('|'))};
    return {{"fileActions", hashed(job)},
            {"sizes", QJsonObject{{"later", later.size()}, {"clipboard", clips.size()}, {"reminders", reminders.size()}, {"shelf", shelf.size()}, {"agents", pending}}},
            {"settings", hashed(settings)},
            {"later", hashed(later)},
            {"clipboard", hashed(clips)},
            {"reminders", hashed(reminders)},
            {"shelf", hashed(shelf)},
            {"agents", hashed(agents)},
            // Starting at login: the autostart entry, as the item reads it.
            {"loginItem", int(app.store<LoginItem>().status())},
            // The editor's pen: the tool, colour and stroke width the next mark is drawn with.
            {"shot", hashed({QString::number(int(shot.tool())), shot.color().name(QColor::HexArgb), QString::number(shot.strokeWidth())})}};
}

// The first item of that type in the window's scene, shown or not.
QQuickItem* firstOfType(QQuickItem* item, const QString& type)
{
    if (typeName(item) == type)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = firstOfType(child, type))
            return found;
    return nullptr;
}

// The shown items of that type in the windows' scenes, in the order drawn.
void shownOfType(QQuickItem* item, const QString& type, QList<QQuickItem*>& out)
{
    if (!item->isVisible())
        return;
    if (typeName(item) == type)
        out << item;
    for (QQuickItem* child : item->childItems())
        shownOfType(child, type, out);
}

// What the stores hold, row by row and value by value, each read through its store, and what
// the notch's tab bar and the settings' tab list show: the walker reads back what a control
// was asked to do (the row clicked deleted, the date typed, the order picked).
QJsonObject storeValues(AppDelegate& app)
{
    QJsonArray later, clips, reminders, shelf;
    for (const LaterItem& item : app.store<LaterStore>().items())
        later << QJsonObject{{"id", item.idText()}, {"title", item.title}, {"pinned", item.pinned}};
    for (const ClipItem& item : app.store<ClipboardStore>().items())
        clips << QJsonObject{{"id", item.idText()}, {"text", item.text}};
    for (const RemindersStore::Item& item : app.store<RemindersStore>().items())
        reminders << QJsonObject{{"id", item.id},
                                 {"title", item.title},
                                 {"due", item.due ? item.due->toLocalTime().toString(Qt::ISODate) : QString()},
                                 {"hasTime", item.hasTime}};
    for (const QUrl& url : app.store<ShelfStore>().files())
        shelf << url.toLocalFile();
    QJsonObject settings;
    QFile file(Defaults::shared().filePath());
    if (file.open(QIODevice::ReadOnly))
        settings = QJsonDocument::fromJson(file.readAll()).object();
    QJsonObject titles;
    for (const NotchTab& tab : NotchTab::builtIns())
        titles.insert(tab.title(), tab.key());
    for (const CustomWidget* widget : app.store<CustomWidgetStore>().widgets())
        titles.insert(widget->title(), NotchTab::custom(widget->id()).key());
    QJsonArray tabBar, paneTabs;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (!quick)
            continue;
        if (const QQuickItem* bar = firstOfType(quick->contentItem(), QStringLiteral("TabBar")); bar && tabBar.isEmpty())
            tabBar = QJsonArray::fromStringList(bar->property("tabs").toStringList());
        QList<QQuickItem*> rows;
        shownOfType(quick->contentItem(), QStringLiteral("TabRow"), rows);
        std::sort(rows.begin(), rows.end(), [](const QQuickItem* a, const QQuickItem* b) {
            return a->property("index").toInt() < b->property("index").toInt();
        });
        for (const QQuickItem* row : rows)
            paneTabs << row->property("title").toString();
    }
    const FileActions& actions = app.store<FileActions>();
    const CommandStore& bar = app.store<CommandStore>();
    QJsonArray commands;
    for (const CommandItem& item : bar.results())
        commands << QJsonObject{{"title", item.title}, {"group", QString::fromLatin1(QMetaEnum::fromType<CommandItem::Group>().valueToKey(int(item.group)))}};
    const NotchModel& notch = app.store<NotchModel>();
    // The job and every option its panel sets, each as its property reads: the walker judges
    // what a run made by the values picked.
    QJsonObject job{{"action", actions.jobActionRaw()}, {"files", QJsonArray::fromStringList(actions.jobFiles())}, {"phase", int(actions.phase())}, {"failure", actions.failure()}, {"results", QJsonArray::fromStringList(actions.results())}, {"hasText", actions.hasText()}};
    for (const char* option : {"format", "quality", "resizeMode", "resizePercent", "resizeWidth", "compressLevel", "pageSpec",
                               "separatePages", "rotation", "pdfName", "videoLevel", "gifWidth", "gifFPS", "rangeStart",
                               "rangeEnd", "videoDuration", "audioFormat"})
        job.insert(QLatin1String(option), QJsonValue::fromVariant(actions.property(option)));
    // Where each window's keyboard focus is, and whether the ring that marks it shows on it.
    QJsonObject focus;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        QQuickItem* focused = quick && shown(window) ? quick->activeFocusItem() : nullptr;
        if (!focused || focused == quick->contentItem())
            continue;
        const QQuickItem* ring = shownNamed(quick->contentItem(), QStringLiteral("focusFrame"));
        focus.insert(windowId(window), QJsonObject{{"item", scenePath(focused)}, {"ring", ring && ring->parentItem() == focused}});
    }
    const ShotDocument& shot = app.store<ShotDocument>();
    return {{"notch", QJsonObject{{"open", notch.expanded()}, {"tab", notch.tabKey()}}},
            {"command", QJsonObject{{"open", bar.isOpen()}, {"query", bar.query()}, {"selected", bar.selected()}, {"rows", commands}}},
            {"later", later},
            {"clipboard", clips},
            {"reminders", reminders},
            {"shelf", shelf},
            {"settings", settings},
            {"tabTitles", titles},
            {"tabBar", tabBar},
            {"paneTabs", paneTabs},
            {"focus", focus},
            {"shot", QJsonObject{{"tool", QString::fromLatin1(QMetaEnum::fromType<Shot::Tool>().valueToKey(int(shot.tool())))}, {"selection", shot.selection().isNull() ? QString() : shot.selection().toString()}, {"selectedText", shot.selectedText().isNull() ? QString() : shot.selectedText().toString()}}},
            {"job", job}};
}

// What in the object's tree is still on its way: a one-shot timer pending, a Loader or an image
// loading; and the animations running that never end (a spinner, a pulse), which the count of
// running animations leaves out.
void pending(const QObject* object, QStringList& busy, int& endless)
{
    const char* type = object->metaObject()->className();
    if (object->inherits("QQmlTimer") && object->property("running").toBool() && !object->property("repeat").toBool())
        busy << QStringLiteral("timer ") + QString::fromLatin1(type) + QLatin1Char(' ') + object->objectName();
    // A Loader's and an image's status: 2 is Loading.
    if ((object->inherits("QQuickLoader") || object->inherits("QQuickImageBase")) && object->property("status").toInt() == 2)
        busy << QStringLiteral("loading ") + typeName(object);
    // Animation.Infinite is -2; a group's parts run within it.
    if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool() && !object->property("paused").toBool()
        && object->property("loops").toInt() == -2 && !(object->parent() && object->parent()->inherits("QQuickAbstractAnimation")))
        ++endless;
    for (const QObject* child : object->children())
        pending(child, busy, endless);
}

} // namespace

namespace {

// Whoever reaches the probe's socket reads what the screen shows and can quit the app: only this
// user may. Its folder is made 0700 when missing; one that is there must be this user's, a
// folder and not a link to one, and writable by nobody else, who could put a socket of their own
// in its place. Why the socket can't go in `folder`, or nothing when it can.
std::optional<QString> unsafeFolder(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder);
    if (::mkdir(name.constData(), 0700) == 0)
        ::chmod(name.constData(), 0700); // whatever the umask took away
    struct stat st { };
    if (::lstat(name.constData(), &st) != 0)
        return QStringLiteral("it can't be made: %1").arg(qt_error_string(errno));
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("it is a link");
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("it isn't a folder");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("others can write in it");
    return std::nullopt;
}

} // namespace

std::unique_ptr<TestProbe> TestProbe::fromEnvironment()
{
    const QString socket = qEnvironmentVariable("HALVANE_TEST_PROBE");
    if (socket.isEmpty())
        return nullptr;
    return std::unique_ptr<TestProbe>(new TestProbe(socket));
}

TestProbe::TestProbe(const QString& socket)
    : m_fakes(std::make_unique<Fakes>(*this))
    , m_server(std::make_unique<QLocalServer>())
{
    for (const char* scheme : {"file", "mailto", "http", "https"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "opened");
    connect(&Defaults::shared(), &Defaults::changed, this, [this](const QString& key) { ++m_announced[key]; });
    qApp->installEventFilter(this);
    FileManager::setRevealer([this](const QStringList& paths) {
        for (const QString& path : paths)
            opened(QUrl::fromLocalFile(path));
    });
    // Where the server puts a name that isn't a path.
    const QString path = QFileInfo(socket).isAbsolute() ? socket : QDir::tempPath() + QLatin1Char('/') + socket;
    if (const auto unsafe = unsafeFolder(QFileInfo(path).absolutePath())) {
        qWarning("the test probe won't listen on %s: its folder %s", qPrintable(path), qPrintable(*unsafe));
        return;
    }
    QLocalServer::removeServer(path);
    // Made in a private folder with the user's access only, then moved into place: never there
    // with the umask's wider access, even for a moment.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        qWarning("the test probe couldn't listen on %s", qPrintable(path));
        return;
    }
    ::chmod(QFile::encodeName(path).constData(), 0600);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                while (client->canReadLine())
                    client->write(answer(client->readLine().trimmed()) + '\n');
            });
        }
    });
}

TestProbe::~TestProbe()
{
    for (const char* scheme : {"file", "mailto", "http", "https"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    FileManager::setRevealer({});
}

bool TestProbe::eventFilter(QObject* watched, QEvent* event)
{
    // Counted as a window takes it: the items of its scene are handed the same event after.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        ++m_input.presses;
        break;
    case QEvent::MouseButtonRelease:
        ++m_input.releases;
        break;
    case QEvent::MouseMove:
    case QEvent::Enter:
        ++m_input.moves;
        break;
    case QEvent::Wheel:
        ++m_input.wheels;
        break;
    case QEvent::KeyRelease:
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            ++m_input.keys;
        return false;
    default:
        return false;
    }
    m_input.pointer = static_cast<QSinglePointEvent*>(event)->globalPosition().toPoint();
    return false;
}

AppDelegate::Desktop TestProbe::desktop() { return {m_fakes.get(), m_fakes.get()}; }

void TestProbe::attach(AppDelegate& app) { m_app = &app; }

void TestProbe::opened(const QUrl& url) { m_opened << url.toString(); }

namespace {

// Every shown window, and every item a user can act on in its scene, with the shortcuts.
QJsonObject shownItems(AppDelegate* app)
{
    QJsonObject out;
    QJsonArray windows, items, shortcuts;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!shown(window))
            continue;
        const QRect g = window->geometry();
        auto* quick = qobject_cast<QQuickWindow*>(window);
        windows << QJsonObject{{"id", windowId(window)}, {"quick", quick != nullptr}, {"rect", QJsonArray{g.x(), g.y(), g.width(), g.height()}}};
        if (quick) {
            collect(quick->contentItem(), items);
            collectShortcuts(quick, shortcuts);
        }
    }
    out.insert(QStringLiteral("windows"), windows);
    out.insert(QStringLiteral("items"), items);
    out.insert(QStringLiteral("shortcuts"), shortcuts);
    out.insert(QStringLiteral("notchOpen"), app && app->store<NotchModel>().expanded());
    return out;
}

// A hash of the shown windows' scenes (with their menus and popups or without) and of the
// clipboard, with what the desktop was asked to open.
QJsonObject digest(const QStringList& opened, bool popups)
{
    QCryptographicHash scene(QCryptographicHash::Sha1);
    QStringList windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!shown(window))
            continue;
        windows << windowId(window);
        scene.addData(windowId(window).toUtf8());
        if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
            QSet<const QQuickItem*> tips;
            QSet<QQmlEngine*> engines;
            collectTips(quick->contentItem(), tips, engines);
            hashScene(quick->contentItem(), scene, tips, popups);
        }
    }
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QByteArray copied = clipboard->text().toUtf8() + clipboard->image().text().toUtf8()
        + QByteArray::number(clipboard->image().sizeInBytes());
    return {{"windows", QJsonArray::fromStringList(windows)},
            {"scene", QString::fromLatin1(scene.result().toHex().left(16))},
            {"clipboard", QString::fromLatin1(QCryptographicHash::hash(copied, QCryptographicHash::Sha1).toHex().left(16))},
            {"opened", QJsonArray::fromStringList(opened)}};
}

// The first shown item of that name in a shown window, with the text it shows and its
// rectangle on screen (a view's root: the size the window lays it out at).
QJsonObject namedText(const QString& name)
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (!shown(window) || !quick)
            continue;
        if (const QQuickItem* item = shownNamed(quick->contentItem(), name)) {
            const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QPoint topLeft = window->mapToGlobal(scene.topLeft().toPoint());
            return {{"text", item->property("text").toString()},
                    {"rect", QJsonArray{topLeft.x(), topLeft.y(), qRound(scene.width()), qRound(scene.height())}}};
        }
    }
    return {};
}

// Every open menu and popup of the app's scenes, closed as a click outside closes it; how many.
int closePopups()
{
    int closed = 0;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (!shown(window) || !quick)
            continue;
        // The popups' items lie in the window's overlay, a child of its content item.
        for (QQuickItem* layer : quick->contentItem()->childItems())
            for (QQuickItem* item : layer->childItems())
                if (item->inherits("QQuickPopupItem") && item->isVisible())
                    for (QObject* at = item; at; at = at->parent())
                        if (at->inherits("QQuickPopup")) {
                            QMetaObject::invokeMethod(at, "close");
                            ++closed;
                            break;
                        }
    }
    return closed;
}

// {"ok": whether the app is there}, after `act` ran on it if it is.
QJsonObject withApp(AppDelegate* app, const std::function<void(AppDelegate&)>& act)
{
    if (app)
        act(*app);
    return {{"ok", app != nullptr}};
}

} // namespace

const QList<TestProbe::Request>& TestProbe::requests()
{
    using T = Request::Takes;
    static const QList<Request> table{
        {"ping", T::Nothing, [](TestProbe&, const QString&) { return QJsonObject{{"pong", true}}; }},
        {"items", T::Nothing, [](TestProbe& p, const QString&) { return shownItems(p.m_app); }},
        {"digest", T::Nothing, [](TestProbe& p, const QString&) { return digest(p.m_opened, true); }},
        {"digest beneath", T::Nothing, [](TestProbe& p, const QString&) { return digest(p.m_opened, false); }},
        {"stores", T::Nothing,
         [](TestProbe& p, const QString&) {
             if (!p.m_app)
                 return QJsonObject();
             QJsonObject out = storeDigests(*p.m_app);
             QJsonObject sizes = out.value(QStringLiteral("sizes")).toObject();
             sizes.insert(QStringLiteral("hiddenTabs"), int(p.m_app->store<NotchModel>().hiddenTabList().size()));
             out.insert(QStringLiteral("sizes"), sizes);
             return out;
         }},
        {"announced", T::Nothing,
         [](TestProbe& p, const QString&) {
             QJsonObject out;
             for (auto it = p.m_announced.cbegin(); it != p.m_announced.cend(); ++it)
                 out.insert(it.key(), it.value());
             return out;
         }},
        {"values", T::Nothing, [](TestProbe& p, const QString&) { return p.m_app ? storeValues(*p.m_app) : QJsonObject(); }},
        {"perform", T::Text,
         [](TestProbe& p, const QString& key) {
             const auto& rows = AppActions::table();
             const auto row = std::find_if(rows.begin(), rows.end(), [&](const AppActions::Row& r) { return r.raw == key; });
             const bool ok = row != rows.end() && p.m_app;
             if (ok)
                 QTimer::singleShot(0, p.m_app, [app = p.m_app, action = row->action] { app->perform(action); });
             return QJsonObject{{"ok", ok}};
         }},
        {"text", T::Text, [](TestProbe&, const QString& name) { return namedText(name); }},
        {"close", T::MaybeText,
         [](TestProbe&, const QString& only) {
             for (const AppWindowView& view : kAppWindowViews)
                 for (QWindow* window : QGuiApplication::topLevelWindows())
                     if (shown(window) && window->objectName() == QLatin1String(view.id) && (only.isEmpty() || only == QLatin1String(view.id)))
                         window->close();
             return QJsonObject{{"ok", true}};
         }},
        {"reset", T::Nothing,
         [](TestProbe& p, const QString&) {
             return withApp(p.m_app, [](AppDelegate& app) {
                 app.store<CommandStore>().close();
                 app.store<WidgetBuilder>().setIsOpen(false);
                 app.store<WidgetBuilder>().setShowGallery(true);
                 app.store<FileActions>().close();
                 app.store<NotchModel>().setClipCycle(std::nullopt);
             });
         }},
        // The tabs back in the bar's own order, as a walk of their move arrows found them.
        {"tabOrderReset", T::Nothing,
         [](TestProbe& p, const QString&) { return withApp(p.m_app, [](AppDelegate& app) { app.store<NotchModel>().setOrder({}); }); }},
        {"closePopups", T::Nothing, [](TestProbe&, const QString&) { return QJsonObject{{"closed", closePopups()}}; }},
        // A file put on the shelf, as a drop on it puts one: the walk puts back what its shelf's
        // Remove and Clear took away.
        {"shelve", T::Text,
         [](TestProbe& p, const QString& file) {
             return withApp(p.m_app, [&file](AppDelegate& app) { app.store<ShelfStore>().add({QUrl::fromLocalFile(file)}); });
         }},
        // Every tab hidden shown again, as the settings' Tabs pane shows one: the walk puts back
        // the tabs its Hide Tab took away.
        {"showTabs", T::Nothing,
         [](TestProbe& p, const QString&) {
             return withApp(p.m_app, [](AppDelegate& app) {
                 auto& notch = app.store<NotchModel>();
                 for (const QString& key : notch.hiddenTabList())
                     notch.setHiddenKey(key, false);
             });
         }},
        {"input", T::Nothing,
         [](TestProbe& p, const QString&) {
             const QWindow* keys = QGuiApplication::focusWindow();
             // Where the notch's pointer monitor last found the pointer, over any window.
             const QPoint desktop = p.m_app && p.m_app->notch() ? p.m_app->notch()->pointer() : QPoint();
             return QJsonObject{{"presses", p.m_input.presses},
                                {"releases", p.m_input.releases},
                                {"moves", p.m_input.moves},
                                {"wheels", p.m_input.wheels},
                                {"keys", p.m_input.keys},
                                {"pointer", QJsonArray{p.m_input.pointer.x(), p.m_input.pointer.y()}},
                                {"desktop pointer", QJsonArray{desktop.x(), desktop.y()}},
                                {"keys window", keys ? windowId(keys) : QString()}};
         }},
        {"settle", T::Nothing, [](TestProbe& p, const QString&) { return p.settle(); }},
        {"dismiss", T::Nothing,
         [](TestProbe&, const QString&) {
             QWidget* modal = QApplication::activeModalWidget();
             if (modal)
                 QTimer::singleShot(0, modal, &QWidget::close);
             return QJsonObject{{"ok", modal != nullptr}};
         }},
    };
    return table;
}

QJsonObject TestProbe::settle()
{
    QStringList busy;
    int endless = 0;
    QList<QQuickWindow*> windows;
    // Every window's endless animations run, a hidden one's too; what is on its way counts in the
    // shown ones.
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window)) {
            QStringList hidden;
            const bool showing = shown(window) && window->isExposed();
            pending(quick, showing ? busy : hidden, endless);
            if (showing)
                windows << quick;
        }
    // Qt's animation timer counts the animations and transitions running, a Behavior's too.
    if (const int running = QUnifiedTimer::instance()->runningAnimationCount() - endless; running > 0)
        busy << QStringLiteral("%1 animations").arg(running);
    if (const int working = WorkPool::shared()->activeThreadCount(); working > 0)
        busy << QStringLiteral("%1 on the work pool").arg(working);
    // A window gone or hidden since draws no frame.
    m_unframed.removeIf([](const QPointer<QQuickWindow>& w) { return !w || !shown(w) || !w->isExposed(); });
    if (!m_frameAsked || !m_unframed.isEmpty())
        busy << QStringLiteral("frame");
    // A frame from each shown window, drawn once what is queued before it has been handled:
    // the next settle says whether it came.
    m_unframed.clear();
    for (QQuickWindow* quick : std::as_const(windows)) {
        if (!m_framing.contains(quick)) {
            m_framing.insert(quick);
            connect(quick, &QObject::destroyed, this, [this, quick] { m_framing.remove(quick); });
            connect(quick, &QQuickWindow::frameSwapped, this, [this, quick] {
                m_unframed.removeIf([quick](const QPointer<QQuickWindow>& w) { return w == quick; });
            });
        }
        m_unframed << quick;
        quick->update();
    }
    m_frameAsked = true;
    return {{"busy", QJsonArray::fromStringList(busy)}};
}

QByteArray TestProbe::answer(const QByteArray& line)
{
    using T = Request::Takes;
    for (const Request& request : requests()) {
        const QByteArrayView name(request.name);
        const bool bare = line == name;
        const bool followed = line.startsWith(name) && line.size() > name.size() && line.at(name.size()) == ' ';
        if ((bare && request.takes != T::Text) || (followed && request.takes != T::Nothing)) {
            const QString argument = bare ? QString() : QString::fromUtf8(line.mid(name.size() + 1));
            return QJsonDocument(request.answer(*this, argument)).toJson(QJsonDocument::Compact);
        }
    }
    return QJsonDocument(QJsonObject{{"error", "unknown request"}}).toJson(QJsonDocument::Compact);
}
