// Every key the app gives its windows, pressed on a real X server (a private Xvfb, the keys sent
// through XTEST by xdotool) in the app as launched, and judged by what it did to the document,
// the store or the view: the screenshot editor's undo, redo, tool keys, Delete, Escape and copy
// keys; the open notch's tab keys, its command bar's keys and the Later field's Return; the
// settings window's search and history keys. One row per key or sequence.
#include "Actions/FileActions.h"
#include "App/AppDelegate.h"
#include "Command/CommandStore.h"
#include "Custom/WidgetBuilder.h"
#include "Editor/ShotDocument.h"
#include "Editor/ShotTypes.h"
#include "Notch/AppActions.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Notch/NotchWindowController.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Widgets/LaterStore.h"
#include "QuickItems.h"
#include "QuietSpan.h"
#include "TestHome.h"
#include "XvfbTest.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <functional>

namespace {

using Kind = NotchTab::Kind;
using Tool = Shot::Tool;
using Mark = Shot::Tool;

// Gives the first visible window with that object name, or null. A window that exists but is
// hidden counts as absent, so waiting for null here is how the other helpers wait for a window to
// close.
QQuickWindow* shownWindow(QStringView name)
{
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible() && quick->objectName() == name)
            return quick;
    return nullptr;
}

// Runs the event loop while it polls. The app lives in this process, so keys sent by xdotool are
// handled only while a loop runs; a plain sleep here would hold up the very thing being waited
// for. Returns false when the condition still fails after `ms`.
bool waitFor(const std::function<bool()>& condition, int ms = 5000) { return QTest::qWaitFor(condition, ms); }

// Counts the Shift keys the windows of this process let go of: a Shift typed after a row's keys,
// which does nothing by itself, reaches the window with the keys behind every one of them.
class ShiftsSeen final : public QObject {
public:
    // A filter on the application object sees the events of the objects in its thread, whichever
    // window has the keys. Qt drops the filter when this object is destroyed, so an instance local
    // to one row leaves nothing installed for the next.
    ShiftsSeen() { QCoreApplication::instance()->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // One key release passes the filter for the window and again for the item it is handed to.
        // Counting only the window's keeps it at one per release. Auto-repeat produces releases
        // too while a key is held, and those are left out below.
        if (event->type() == QEvent::KeyRelease && watched->isWindowType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Shift && !key->isAutoRepeat())
                ++m_count;
        }
        // False lets the event go on to its receiver; the filter only watches, so the row's keys
        // act as they would without it.
        return false;
    }

private:
    int m_count = 0;
};

QString tabName(const NotchTab& tab) { return tab.key(); }

// Keeps the order of the document, so comparing the result with a list checks how many marks there
// are and their order as well as their kinds. Two marks drawn as rectangle, then ellipse don't
// equal the same two the other way round.
QStringList markKinds(const QList<Annotation>& marks)
{
    QStringList out;
    for (const Annotation& mark : marks)
        out << mark.kindRaw();
    return out;
}

// The texts of the Later list as its file holds them.
QStringList laterFileTexts()
{
    QFile file(LaterStore::file());
    // A file that can't be opened gives an empty list, and so does one that doesn't hold a JSON
    // array. A row that compares sizes before and after therefore counts from 0 when nothing has
    // been stored yet.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QJsonValue& item : QJsonDocument::fromJson(file.readAll()).array())
        out << item.toObject().value(QStringLiteral("text")).toString();
    return out;
}

// The notch is the one place without an entry in the table below: it is collapsed and expanded
// through its controller and model rather than closed as a window, so `windowOf(Place::notch)`
// gives null.
enum class Place { editor,
                   notch,
                   settings,
                   welcome,
                   feedback };

// The windows of the places that have one, by their object names.
const QList<std::pair<Place, QStringView>> kWindows{
    {Place::editor, u"editor"}, {Place::settings, u"settings"}, {Place::welcome, u"welcome"}, {Place::feedback, u"feedback"}};

// The app on screen and what the rows share: the place each row starts in, and what a row's
// preparation keeps for its judge.
class Bench {
public:
    // Null until initTestCase makes it. The accessors below and the `enter` functions use it
    // without a check, so nothing may call them earlier.
    std::unique_ptr<AppDelegate> app;
    // Path of the 1200 × 800 PNG written by initTestCase. The editor rows load it and the
    // conversion rows take it as their input.
    QString picture;
    // A rendering of the document made during preparation, for the judge to compare with. What it
    // shows differs by row: the first mark alone for undo, both marks for redo, the whole canvas
    // for the copy keys.
    QImage kept;
    // The marks as they stood before the key. A judge that reads this needs a preparation that
    // filled it, or it compares with what an earlier row left.
    QList<Annotation> keptMarks;
    QStringList keptTexts;

    // These three hand out the running app's own stores by reference, so a judge that is polled
    // sees each change as it happens.
    NotchModel& model() { return app->store<NotchModel>(); }
    ShotDocument& doc() { return app->store<ShotDocument>(); }
    CommandStore& bar() { return app->store<CommandStore>(); }

    // Brings the row's window up with the keyboard, as a user would find it; the others closed.
    bool enter(Place place)
    {
        // The other windows go first, each waited for in turn, so that a window on its way out
        // can't still hold the keyboard when the row's own window is brought up.
        for (const auto& [other, name] : kWindows) {
            if (other == place || !shownWindow(name))
                continue;
            shownWindow(name)->close();
            if (!waitFor([name] { return shownWindow(name) == nullptr; }))
                return false;
        }
        // An open notch takes the keyboard, as `enterNotch` relies on, so it is collapsed before a
        // window that needs the keys comes up. The wait is on the model's state, not on the call
        // having returned.
        if (place != Place::notch) {
            app->notch()->collapse();
            if (!waitFor([this] { return !model().expanded(); }))
                return false;
        }
        switch (place) {
        case Place::editor:
            return enterEditor();
        case Place::notch:
            return enterNotch();
        case Place::settings:
            // The window counts as ready only once its controller can be found. The settings rows
            // use that pointer without a null check, so a missing controller has to stop the row
            // here. The welcome case does the same with its flow.
            return enterWindow(place, [this] { app->openSettings(QStringLiteral("general")); }) && settingsController();
        case Place::welcome:
            return enterWindow(place, [this] { app->showWelcome(); }) && welcomeFlow();
        case Place::feedback:
            return enterWindow(place, [this] { app->openFeedback(false); });
        }
        return false;
    }

    static QQuickWindow* windowOf(Place place)
    {
        for (const auto& [p, name] : kWindows)
            if (p == place)
                return shownWindow(name);
        return nullptr;
    }

    // The window of `place`, opened by `open` when it isn't shown; true once it has the keys.
    static bool enterWindow(Place place, const std::function<void()>& open)
    {
        // A window left open by the row before is used again as it is, with its page, search text
        // or step. Preparations that depend on those have to set them themselves.
        if (!windowOf(place))
            open();
        if (!waitFor([place] { return windowOf(place) != nullptr; }))
            return false;
        QQuickWindow* window = windowOf(place);
        // Being on screen isn't enough: the window manager gives the keyboard separately, and a
        // key sent before that would go to whatever window had it.
        return QTest::qWaitForWindowExposed(window) && waitFor([window] { return QGuiApplication::focusWindow() == window; });
    }

    // The welcome window's flow, which its view holds.
    static QObject* welcomeFlow()
    {
        QQuickWindow* window = windowOf(Place::welcome);
        // Goes through the visual tree breadth first: an item is taken from the front and its
        // children are added at the back. Without a window the list holds a single null, which the
        // loop skips, and the result is null.
        QList<QQuickItem*> items{window ? window->contentItem() : nullptr};
        while (!items.isEmpty()) {
            QQuickItem* item = items.takeFirst();
            if (!item)
                continue;
            // An item without a `flow` property gives an invalid variant, which converts to a null
            // pointer, so the search simply moves on to its children.
            if (auto* flow = item->property("flow").value<QObject*>())
                return flow;
            items << item->childItems();
        }
        return nullptr;
    }

    bool enterEditor()
    {
        // The request is emitted as the store's own signal, so the editor opens through the
        // connections the launched app made. When the editor is already shown, only the picture is
        // loaded again.
        if (!shownWindow(u"editor"))
            emit app->store<FileActions>().editRequested(picture);
        if (!waitFor([] { return shownWindow(u"editor") != nullptr; }))
            return false;
        QQuickWindow* window = shownWindow(u"editor");
        // A fresh picture: no marks, no history, the select tool.
        doc().load(QImage(picture), QUrl::fromLocalFile(picture));
        // Set outright, because the row before may have left another tool, and the tool rows need
        // a known one to start from.
        doc().setTool(Tool::select);
        QQuickItem* canvas = namedItem(window->contentItem(), QStringLiteral("canvas"));
        // The canvas must have been laid out before a point on it means anything. `onCanvas`
        // multiplies by its size, so at width 0 the fractions 0.2 and 0.5 would fall on the same
        // pixel and a drag would have no length.
        return QTest::qWaitForWindowExposed(window) && waitFor([window] { return QGuiApplication::focusWindow() == window; })
            && canvas && waitFor([canvas] { return canvas->isVisible() && canvas->width() > 100; })
            && doc().annotations().isEmpty();
    }

    bool enterNotch()
    {
        // A bar left open would take Escape, Return and letters before the notch's own handling,
        // so it is closed even when the notch is already up. The current tab is left alone;
        // `startOn` sets it for the rows that care.
        if (bar().isOpen())
            bar().close();
        if (!model().expanded()) {
            // Opened with the global hot key instead of through the model, so the window gets the
            // keyboard the way it does for a user. It is pressed only when the notch is closed.
            if (!xdotool({QStringLiteral("key"), QStringLiteral("ctrl+alt+space")}) || !waitFor([this] { return model().expanded(); }))
                return false;
        }
        // The model can say expanded before the window has the keys, so the wait is for the focus
        // itself.
        return waitFor([] {
            QWindow* focus = QGuiApplication::focusWindow();
            return focus && focus->objectName() == u"notch";
        });
    }

    // The point of the editor's canvas at fractions of its size, in the screen's pixels.
    static QPoint onCanvas(double x, double y)
    {
        QQuickItem* canvas = namedItem(shownWindow(u"editor")->contentItem(), QStringLiteral("canvas"));
        // On a canvas 1000 wide and 600 high, the fractions 0.3 and 0.3 give the point (300, 180),
        // which is then moved by the canvas's place on the screen. Fractions keep the rows
        // independent of the editor window's size.
        return canvas->mapToGlobal(QPointF(canvas->width() * x, canvas->height() * y)).toPoint();
    }

    // A mark of `tool` dragged on the canvas, the n-th of a row's marks (each in a place of its
    // own); true once the document holds it.
    bool draw(Tool tool, int n)
    {
        doc().setTool(tool);
        // Taken before the drag, so the wait below asks for exactly one more mark. A drag that
        // leaves none, or two, runs into the timeout and the row's preparation fails.
        const qsizetype before = doc().annotations().size();
        // Mark 0 spans 0.15 to 0.30 of the height, mark 1 spans 0.37 to 0.52 and mark 2 spans 0.59
        // to 0.74. The gaps of 0.07 keep a new drag from starting on an older mark. A fourth would
        // end at 0.96; a fifth would start below the canvas.
        const double top = 0.15 + 0.22 * n;
        // Then a pause as a hand makes before the next thing: the document makes a step of its
        // undo history of each burst of changes once they pause.
        return dragPointer(onCanvas(0.2, top), onCanvas(0.5, top + 0.15))
            && waitFor([this, before] { return doc().annotations().size() == before + 1 && !doc().recordPending(); });
    }

    // The settings window's controller, which its view holds.
    static QObject* settingsController()
    {
        QQuickWindow* window = windowOf(Place::settings);
        // The controller has no name to look for, so the search starts at a field that has one and
        // climbs its parents until one carries a `controller` property. If the window or the field
        // is missing, the loop has nothing to climb and the result is null.
        QQuickItem* search = window ? namedItem(window->contentItem(), QStringLiteral("settingsSearch")) : nullptr;
        for (QQuickItem* at = search; at; at = at->parentItem())
            if (auto* controller = at->property("controller").value<QObject*>())
                return controller;
        return nullptr;
    }

    // The pages the settings sidebar lists, without its group headings.
    static QStringList sidebarPages()
    {
        // The headings are told apart by a leading "#", so rows like "#Group", "general",
        // "clipboard" give just "general" and "clipboard". Uses the controller without a check,
        // hence only after `enter` has brought up the settings window.
        QStringList pages;
        for (const QString& row : settingsController()->property("sidebarRows").toStringList())
            if (!row.startsWith(QLatin1Char('#')))
                pages << row;
        return pages;
    }

    // What has the keys: the focus window's focused item, by its class and name.
    static QString keyHolder()
    {
        // Used in the message when a step fails, because a key that did nothing often went
        // somewhere else. It tells three cases apart: no window of the app has the keys, a window
        // has them but no item in it, or an item does.
        auto* window = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow());
        QQuickItem* item = window ? window->activeFocusItem() : nullptr;
        if (!item)
            return window ? QStringLiteral("the window %1").arg(window->objectName()) : QStringLiteral("no window of the app");
        return QStringLiteral("%1 \"%2\" in %3").arg(QString::fromLatin1(item->metaObject()->className()), item->objectName(), window->objectName());
    }

    // Carries out one step of a row: "type <text>" types the text, "drag" drags across the
    // canvas, "focus <name>" waits until an item of that name has the keys, anything else is one
    // key or combination by its X name.
    static bool press(const QString& step)
    {
        // This step sends no key. It holds back the following ones until the field is ready, since
        // text typed straight after a hot key could arrive before the focus has moved. "focus
        // laterField" looks for "laterField", the text after the six characters of the prefix.
        if (step.startsWith(QLatin1String("focus ")))
            return waitFor([name = step.mid(6)] {
                auto* window = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow());
                // The item that holds the focus may be an unnamed part inside the named one, so
                // its parents are tried as well.
                for (QQuickItem* at = window ? window->activeFocusItem() : nullptr; at; at = at->parentItem())
                    if (at->objectName() == name)
                        return true;
                return false;
            });
        // The rest of the step goes over as one argument, spaces included: "type buy milk" types
        // "buy milk". The delay puts 40 ms between keystrokes.
        if (step.startsWith(QLatin1String("type ")))
            return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), step.mid(5)});
        if (step == QLatin1String("drag"))
            return dragPointer(onCanvas(0.3, 0.3), onCanvas(0.6, 0.6));
        // Whatever matched no word above ends up here, so a misspelt step is handed to xdotool as
        // a key name. Punctuation needs its X name, as in "ctrl+shift+bracketleft".
        return xdotool({QStringLiteral("key"), step});
    }
};

// What a row's key must have done: empty when it did, else what was found instead.
using Judge = std::function<QString(Bench&)>;

// One line of the key table. The runner enters `place`, calls `prepare`, carries out `steps` in
// order and then polls `judge`. A false from `prepare` fails the row before a key is pressed, so a
// broken start isn't mistaken for a broken key.
struct Row {
    QString name;
    Place place;
    std::function<bool(Bench&)> prepare;
    QStringList steps;
    // Called again and again until it returns an empty string or time runs out, so it may only
    // look at the state, not change it. The last text it returned becomes the failure message.
    Judge judge;
};

QString expectTab(Bench& b, Kind kind)
{
    return b.model().tab() == NotchTab(kind) ? QString() : QStringLiteral("the tab is %1, not %2").arg(tabName(b.model().tab()), tabName(NotchTab(kind)));
}

// Sets the tab directly, so the key under test is the only one involved, and reads it back: a tab
// the model doesn't accept fails the preparation. The kind is captured by value because the
// function outlives this call.
std::function<bool(Bench&)> startOn(Kind kind)
{
    return [kind](Bench& b) {
        b.model().setTab(kind);
        return b.model().tab() == NotchTab(kind);
    };
}

// Two marks, a rectangle then an ellipse; keeps the picture with the first alone and the marks.
bool twoMarks(Bench& b)
{
    if (!b.draw(Tool::rect, 0))
        return false;
    // Rendered between the two drags, so it shows the picture that one undo has to bring back.
    // `draw` returns only after the document has recorded its change, which makes each mark an
    // undo step of its own; otherwise one Ctrl+Z could take both.
    b.kept = b.doc().render();
    if (!b.draw(Tool::ellipse, 1))
        return false;
    b.keptMarks = b.doc().annotations();
    return true;
}

// Three marks with the middle one selected; keeps the marks.
bool middleSelected(Bench& b)
{
    if (!b.draw(Tool::rect, 0) || !b.draw(Tool::ellipse, 1) || !b.draw(Tool::arrow, 2))
        return false;
    b.keptMarks = b.doc().annotations();
    // The middle one of three is picked so that removing the first, the last or all of them gives
    // a different list from the expected one.
    b.doc().setSelection(b.keptMarks.at(1).id);
    b.doc().setTool(Tool::select);
    // The tool was changed after the selection was made, so this confirms that the selection is
    // still there for the key to act on.
    return b.doc().selection() == b.keptMarks.at(1).id;
}

QString onlyMiddleGone(Bench& b)
{
    // The marks themselves are compared, not just their kinds; the kinds serve only to make the
    // message readable.
    const QList<Annotation> expected{b.keptMarks.at(0), b.keptMarks.at(2)};
    return b.doc().annotations() == expected
        ? QString()
        : QStringLiteral("the marks are %1, not rect and arrow").arg(markKinds(b.doc().annotations()).join(u", "));
}

// A selected rectangle, the arrow tool, and a headline whose field has the keys with the cursor
// at its end; keeps the marks.
bool typingInHeadline(Bench& b)
{
    if (!b.draw(Tool::rect, 0))
        return false;
    b.keptMarks = b.doc().annotations();
    // The selected rectangle and the arrow tool are there to be disturbed. If the field let
    // Backspace through to the editor, the rectangle could go, and if it let T through, the tool
    // would change to text. `headlineTyped` checks both.
    b.doc().setSelection(b.keptMarks.first().id);
    b.doc().setTool(Tool::arrow);
    b.doc().addText();
    QQuickWindow* window = Bench::windowOf(Place::editor);
    QQuickItem* field = nullptr;
    // The field is looked up again on each poll, since it appears only after the headline has been
    // added. Once the wait succeeds, `field` points to the visible one.
    if (!waitFor([&] { return (field = namedItem(window->contentItem(), QStringLiteral("headlineText"))) && field->isVisible(); }))
        return false;
    field->forceActiveFocus();
    // With the cursor at the end the outcome is fixed: "Your headline" becomes "Your headlinet"
    // after T and "Your headlin" after Backspace. A cursor anywhere else would give other texts
    // than the rows expect.
    field->setProperty("cursorPosition", field->property("length"));
    return waitFor([field] { return field->hasActiveFocus(); });
}

// The last headline's text, with what the row expects of the marks and the tool.
Judge headlineTyped(const QString& text)
{
    // The text is checked first, then the tool, then the marks, so the message names the first
    // thing that differs. With no headline at all the text counts as empty, which doesn't match
    // what the rows ask for.
    return [text](Bench& b) {
        const QString now = b.doc().texts().isEmpty() ? QString() : b.doc().texts().last().text;
        if (now != text)
            return QStringLiteral("the headline reads \"%1\"").arg(now);
        if (b.doc().tool() != Tool::arrow)
            return QStringLiteral("the tool is %1").arg(Shot::raw(b.doc().tool()));
        return b.doc().annotations() == b.keptMarks ? QString() : QStringLiteral("the marks changed");
    };
}

// The picture the clipboard holds, as the editor puts it there (a PNG file's bytes).
QImage clipboardPicture()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // A clipboard without a PNG gives empty data, which decodes to a null image. The preparations
    // wait for exactly that null to know the clipboard is empty.
    return mime ? QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG") : QImage();
}

QString clipboardHoldsTheCanvas(Bench& b)
{
    const QImage copied = clipboardPicture();
    // The size is compared first, so an empty clipboard is reported as a picture of 0 × 0 instead
    // of as one with the wrong content.
    const QSize canvas = b.doc().canvasSize().toSize();
    if (copied.size() != canvas)
        return QStringLiteral("the clipboard's picture is %1 × %2, the canvas %3 × %4")
            .arg(copied.width())
            .arg(copied.height())
            .arg(canvas.width())
            .arg(canvas.height());
    // QImage treats pictures of different pixel formats as unequal. Decoding a PNG may give
    // another format than rendering does, so both are brought to ARGB32 and only their pixels
    // decide.
    return copied.convertToFormat(QImage::Format_ARGB32) == b.kept.convertToFormat(QImage::Format_ARGB32)
        ? QString()
        : QStringLiteral("the clipboard's picture isn't the canvas with its mark");
}

bool markThenEmptyClipboard(Bench& b)
{
    if (!b.draw(Tool::rect, 0))
        return false;
    // The expected picture is kept and the clipboard emptied before the key. Otherwise a picture
    // copied by an earlier row could pass for this row's own.
    b.kept = b.doc().render();
    QGuiApplication::clipboard()->clear();
    return waitFor([] { return clipboardPicture().isNull(); });
}

// The picture's conversion waiting for its run in the open notch's action panel.
bool convertJob(Bench& b)
{
    FileActions& actions = b.app->store<FileActions>();
    actions.start(FileAction::Action::Convert, {b.picture});
    // Waits for the phase in which the job shows its options and hasn't run, because Return and
    // Escape are judged by what they do to a job that is waiting.
    return waitFor([&actions] { return actions.hasJob() && actions.phase() == FileActions::Phase::Options; });
}

// The settings window moved from General to About, so its history has a page behind.
bool generalThenAbout(Bench& b)
{
    QObject* controller = Bench::settingsController();
    // Going to General first makes the starting page the same whatever the row before left open.
    // The move to About then puts General behind it, which `canGoBack` confirms.
    controller->setProperty("page", QStringLiteral("general"));
    controller->setProperty("page", QStringLiteral("about"));
    return controller->property("page").toString() == u"about" && controller->property("canGoBack").toBool();
}

bool generalThenAboutThenBack(Bench& b)
{
    if (!generalThenAbout(b))
        return false;
    // The controller is known here only as a QObject, so its method is called by name. Both live
    // in the same thread, so the call runs at once and the page can be read on the next line.
    QMetaObject::invokeMethod(Bench::settingsController(), "goBack");
    return Bench::settingsController()->property("page").toString() == u"general";
}

Judge settingsPage(const QString& page)
{
    return [page](Bench&) {
        const QString now = Bench::settingsController()->property("page").toString();
        return now == page ? QString() : QStringLiteral("the page is %1, not %2").arg(now, page);
    };
}

// Builds the whole table afresh on each call. The data function names the rows and passes on only
// their index, and the test function builds the table again to look the row up, so contents and
// order must not depend on the app's state.
QList<Row> rows()
{
    QList<Row> out;

    // The editor's tool keys, each from another tool; a drag then draws the tool's kind of mark.
    struct ToolKey {
        const char* key;
        Tool tool;
        // Empty for the select, text and crop tools: their rows press the key without a drag and
        // check only the tool.
        std::optional<Mark> draws;
    };
    const QList<ToolKey> toolKeys{
        {"v", Tool::select, std::nullopt},
        {"a", Tool::arrow, Mark::arrow},
        {"l", Tool::line, Mark::line},
        {"r", Tool::rect, Mark::rect},
        {"o", Tool::ellipse, Mark::ellipse},
        {"p", Tool::pen, Mark::pen},
        {"h", Tool::highlighter, Mark::highlighter},
        {"t", Tool::text, std::nullopt},
        {"n", Tool::step, Mark::step},
        {"b", Tool::blur, Mark::blur},
        {"x", Tool::pixelate, Mark::pixelate},
        {"s", Tool::spotlight, Mark::spotlight},
        {"c", Tool::crop, std::nullopt},
    };
    for (const ToolKey& k : toolKeys) {
        const Tool tool = k.tool;
        const std::optional<Mark> draws = k.draws;
        QStringList steps{QString::fromLatin1(k.key)};
        if (draws)
            steps << QStringLiteral("drag");
        out << Row{QStringLiteral("editor: %1 takes the %2 tool").arg(QLatin1String(k.key), Shot::raw(tool)), Place::editor,
                   [tool](Bench& b) {
                       // Starts from a tool the key doesn't choose: arrow for V, select for the
                       // other keys. A key that did nothing would then leave the wrong tool and
                       // fail the row.
                       b.doc().setTool(tool == Tool::select ? Tool::arrow : Tool::select);
                       return true;
                   },
                   steps, [tool, draws](Bench& b) {
                       // For a drawing tool this is read after the drag, so the tool must also
                       // still be chosen once its mark has been made.
                       if (b.doc().tool() != tool)
                           return QStringLiteral("the tool is %1").arg(Shot::raw(b.doc().tool()));
                       if (!draws)
                           return QString();
                       // The document came in without marks, so the drag must leave a list of
                       // exactly one. For R that is a single "rect"; a second mark of the same
                       // kind fails as well.
                       const QStringList kinds = markKinds(b.doc().annotations());
                       return kinds == QStringList{Annotation::raw(*draws)} ? QString() : QStringLiteral("the drag drew [%1]").arg(kinds.join(u", ")); }};
    }

    // Starts from the arrow so that a handler which ignores Shift would show itself by switching
    // to the text tool.
    out << Row{QStringLiteral("editor: Shift+T leaves the tool as it was"), Place::editor, [](Bench& b) {
                   b.doc().setTool(Tool::arrow);
                   return true; }, {QStringLiteral("shift+t")}, [](Bench& b) { return b.doc().tool() == Tool::arrow ? QString() : QStringLiteral("the tool is %1").arg(Shot::raw(b.doc().tool())); }};

    out << Row{QStringLiteral("editor: T in a headline's field types the letter"), Place::editor, typingInHeadline, {QStringLiteral("t")}, headlineTyped(QStringLiteral("Your headlinet"))};
    out << Row{QStringLiteral("editor: Backspace in a headline's field edits the text, not the marks"), Place::editor, typingInHeadline, {QStringLiteral("BackSpace")}, headlineTyped(QStringLiteral("Your headlin"))};
    out << Row{QStringLiteral("editor: Ctrl+Z takes the last mark back"), Place::editor, twoMarks, {QStringLiteral("ctrl+z")}, [](Bench& b) {
                   if (markKinds(b.doc().annotations()) != QStringList{QStringLiteral("rect")})
                       return QStringLiteral("the marks are [%1]").arg(markKinds(b.doc().annotations()).join(u", "));
                   // The kinds alone would accept a rectangle that had moved or changed its look,
                   // so the rendering is compared too.
                   return b.doc().render() == b.kept ? QString() : QStringLiteral("the picture isn't the one with the first mark alone");
               }};
    out << Row{QStringLiteral("editor: Ctrl+Shift+Z puts the undone mark back"), Place::editor, [](Bench& b) {
                   if (!twoMarks(b))
                       return false;
                   // `twoMarks` kept the picture with one mark, but redo has to restore both. It
                   // is rendered anew before the undo; after it, the second mark would be missing.
                   b.kept = b.doc().render();
                   // Undone through the document rather than with Ctrl+Z, so this row doesn't hang
                   // on the undo key working.
                   b.doc().undo();
                   return b.doc().annotations().size() == 1 && b.doc().canRedo(); }, {QStringLiteral("ctrl+shift+z")}, [](Bench& b) {
                   if (b.doc().annotations() != b.keptMarks)
                       return QStringLiteral("the marks are [%1]").arg(markKinds(b.doc().annotations()).join(u", "));
                   return b.doc().render() == b.kept ? QString() : QStringLiteral("the picture isn't the one with both marks"); }};
    out << Row{QStringLiteral("editor: Delete removes the selected mark and only it"), Place::editor, middleSelected, {QStringLiteral("Delete")}, onlyMiddleGone};
    out << Row{QStringLiteral("editor: Backspace removes the selected mark and only it"), Place::editor, middleSelected, {QStringLiteral("BackSpace")}, onlyMiddleGone};
    out << Row{QStringLiteral("editor: Escape drops the selection and takes the select tool"), Place::editor, [](Bench& b) {
                   if (!b.draw(Tool::rect, 0))
                       return false;
                   b.doc().setSelection(b.doc().annotations().first().id);
                   // Chosen after the selection, so that both things Escape has to reset differ
                   // from their end state. The judge also wants the mark itself still there.
                   b.doc().setTool(Tool::ellipse);
                   return true; }, {QStringLiteral("Escape")}, [](Bench& b) {
                   if (!b.doc().selection().isNull() || b.doc().tool() != Tool::select)
                       return QStringLiteral("the tool is %1, the selection %2").arg(Shot::raw(b.doc().tool()), b.doc().selection().toString());
                   return b.doc().annotations().size() == 1 ? QString() : QStringLiteral("the mark went"); }};
    out << Row{QStringLiteral("editor: Ctrl+Shift+C copies the canvas"), Place::editor, markThenEmptyClipboard, {QStringLiteral("ctrl+shift+c")}, clipboardHoldsTheCanvas};
    out << Row{QStringLiteral("editor: Ctrl+Return copies the canvas and closes"), Place::editor, markThenEmptyClipboard, {QStringLiteral("ctrl+Return")}, [](Bench& b) {
                   // The editor must be gone first; the picture is then read from the clipboard,
                   // so the row also shows that the copy outlives the window it came from.
                   if (shownWindow(u"editor"))
                       return QStringLiteral("the editor is still open");
                   return clipboardHoldsTheCanvas(b);
               }};

    out << Row{QStringLiteral("editor: Ctrl+Return copies and closes while a headline's field has the keys"), Place::editor, [](Bench& b) {
                   if (!typingInHeadline(b))
                       return false;
                   // Rendered with the new headline in place, because the copy has to contain it
                   // along with the rectangle.
                   b.kept = b.doc().render();
                   QGuiApplication::clipboard()->clear();
                   return waitFor([] { return clipboardPicture().isNull(); }); }, {QStringLiteral("ctrl+Return")}, [](Bench& b) {
                   if (Bench::windowOf(Place::editor))
                       return QStringLiteral("the editor is still open");
                   return clipboardHoldsTheCanvas(b); }};

    // The open notch's tab keys, in the default order of the tabs.
    const auto tabKey = [&out](const QString& name, Kind from, const QString& key, Kind to) {
        // The target is captured by value because the judge runs long after this helper has
        // returned. `out` is taken by reference, which is fine as the helper is used only while
        // `rows` builds its list.
        out << Row{QStringLiteral("notch: %1").arg(name), Place::notch, startOn(from), {key}, [to](Bench& b) { return expectTab(b, to); }};
    };
    // Together these rows fix part of the default order: Agents, Usage, Clipboard and Later come
    // first and Tools is ninth. From Clipboard, the third, Right gives Later and Left gives Usage.
    // A change to that order has to be carried into these rows.
    tabKey(QStringLiteral("Right goes to the next tab"), Kind::Clipboard, QStringLiteral("Right"), Kind::Later);
    tabKey(QStringLiteral("Left goes to the previous tab"), Kind::Clipboard, QStringLiteral("Left"), Kind::Usage);
    tabKey(QStringLiteral("Ctrl+Tab goes to the next tab"), Kind::Clipboard, QStringLiteral("ctrl+Tab"), Kind::Later);
    tabKey(QStringLiteral("Ctrl+Shift+Tab goes to the previous tab"), Kind::Clipboard, QStringLiteral("ctrl+shift+Tab"), Kind::Usage);
    tabKey(QStringLiteral("Ctrl+Shift+] goes to the next tab"), Kind::Clipboard, QStringLiteral("ctrl+shift+bracketright"), Kind::Later);
    tabKey(QStringLiteral("Ctrl+Shift+[ goes to the previous tab"), Kind::Clipboard, QStringLiteral("ctrl+shift+bracketleft"), Kind::Usage);
    tabKey(QStringLiteral("Ctrl+1 takes the first tab"), Kind::Later, QStringLiteral("ctrl+1"), Kind::Agents);
    tabKey(QStringLiteral("Ctrl+2 takes the second tab"), Kind::Later, QStringLiteral("ctrl+2"), Kind::Usage);
    tabKey(QStringLiteral("Ctrl+3 takes the third tab"), Kind::Agents, QStringLiteral("ctrl+3"), Kind::Clipboard);
    tabKey(QStringLiteral("Ctrl+9 takes the ninth tab"), Kind::Agents, QStringLiteral("ctrl+9"), Kind::Tools);

    out << Row{QStringLiteral("notch: Ctrl+K opens the command bar empty"), Place::notch, startOn(Kind::Clipboard), {QStringLiteral("ctrl+k")}, [](Bench& b) {
                   // The query must be empty as well: a plain letter also opens the bar, so a "k"
                   // in it would mean the key had been taken as typing.
                   return b.bar().isOpen() && b.bar().query().isEmpty() ? QString() : QStringLiteral("the bar is %1 with \"%2\"").arg(b.bar().isOpen() ? QStringLiteral("open") : QStringLiteral("closed"), b.bar().query());
               }};
    out << Row{QStringLiteral("notch: Ctrl+K closes an open command bar"), Place::notch, [](Bench& b) {
                   b.bar().open(QStringLiteral("la"));
                   return waitFor([&b] { return b.bar().isOpen(); }); }, {QStringLiteral("ctrl+k")}, [](Bench& b) { return !b.bar().isOpen() && b.model().expanded() ? QString() : QStringLiteral("the bar is %1, the notch %2").arg(b.bar().isOpen() ? QStringLiteral("open") : QStringLiteral("closed"), b.model().expanded() ? QStringLiteral("open") : QStringLiteral("closed")); }};
    // The hot key moves to the Later field first, and the focus step waits until it has the keys.
    // Only then does Ctrl+1 test that a text field doesn't keep the tab key for itself.
    out << Row{QStringLiteral("notch: Ctrl+1 takes the first tab while a field has the keys"), Place::notch, startOn(Kind::Clipboard), {QStringLiteral("ctrl+alt+l"), QStringLiteral("focus laterField"), QStringLiteral("ctrl+1")}, [](Bench& b) { return expectTab(b, Kind::Agents); }};
    out << Row{QStringLiteral("notch: a letter opens the command bar with it"), Place::notch, startOn(Kind::Clipboard), {QStringLiteral("r")}, [](Bench& b) {
                   return b.bar().isOpen() && b.bar().query() == u"r" ? QString() : QStringLiteral("the bar is %1 with \"%2\"").arg(b.bar().isOpen() ? QStringLiteral("open") : QStringLiteral("closed"), b.bar().query());
               }};
    // Escape acts on the innermost open thing. With the bar open only the bar may close, and the
    // judge checks the notch as well. The next row starts with the bar shut, and there the same
    // key closes the notch.
    out << Row{QStringLiteral("notch: Escape closes the command bar and leaves the notch open"), Place::notch, [](Bench& b) {
                   b.bar().open(QStringLiteral("la"));
                   return waitFor([&b] { return b.bar().isOpen(); }); }, {QStringLiteral("Escape")}, [](Bench& b) { return !b.bar().isOpen() && b.model().expanded() ? QString() : QStringLiteral("the bar is %1, the notch %2").arg(b.bar().isOpen() ? QStringLiteral("open") : QStringLiteral("closed"), b.model().expanded() ? QStringLiteral("open") : QStringLiteral("closed")); }};
    out << Row{QStringLiteral("notch: Escape closes the notch"), Place::notch, startOn(Kind::Clipboard), {QStringLiteral("Escape")}, [](Bench& b) {
                   return b.model().expanded() ? QStringLiteral("the notch is open") : QString();
               }};
    // The first letter opens the bar and the rest lands in its field, so the row covers the way
    // from typing to running an entry. It passes only if the bar has closed and the tab is
    // Reminders.
    out << Row{QStringLiteral("notch: Return runs the command bar's selected entry"), Place::notch, startOn(Kind::Clipboard), {QStringLiteral("type reminders"), QStringLiteral("Return")}, [](Bench& b) {
                   if (b.bar().isOpen())
                       return QStringLiteral("the bar is open with \"%1\"").arg(b.bar().query());
                   return expectTab(b, Kind::Reminders);
               }};
    // The command bar's selection moved by its keys while its field has them.
    const auto barKey = [&out](const QString& name, int from, const QString& key, int to) {
        out << Row{QStringLiteral("notch: %1").arg(name), Place::notch, [from](Bench& b) {
                       b.bar().open(QStringLiteral("e"));
                       // More than two results are needed because the rows use the selections 0, 1
                       // and 2. Each moves by one towards row 1, from 0 down or from 2 up, so no
                       // row depends on what happens at the ends of the list.
                       if (!waitFor([&b] { return b.bar().isOpen() && b.bar().count() > 2; }))
                           return false;
                       b.bar().setSelected(from);
                       return b.bar().selected() == from; }, {QStringLiteral("focus commandField"), key}, [to](Bench& b) { return b.bar().selected() == to ? QString() : QStringLiteral("the selection is row %1, not %2").arg(b.bar().selected()).arg(to); }};
    };
    barKey(QStringLiteral("Down moves the command bar's selection down"), 0, QStringLiteral("Down"), 1);
    barKey(QStringLiteral("Tab moves the command bar's selection down"), 0, QStringLiteral("Tab"), 1);
    barKey(QStringLiteral("Up moves the command bar's selection up"), 2, QStringLiteral("Up"), 1);
    barKey(QStringLiteral("Shift+Tab moves the command bar's selection up"), 2, QStringLiteral("shift+Tab"), 1);
    out << Row{QStringLiteral("notch: Return in the Later field keeps the text in the Later list"), Place::notch, [](Bench& b) {
                   // What the file holds before the key, so that the judge can ask for one more
                   // text whatever was stored already.
                   b.keptTexts = laterFileTexts();
                   // The Later hot key opens the tab with its field taking the keys.
                   b.app->notch()->collapse();
                   return waitFor([&b] { return !b.model().expanded(); }); }, {QStringLiteral("ctrl+alt+l"), QStringLiteral("focus laterField"), QStringLiteral("type buy milk"), QStringLiteral("Return")}, [](Bench& b) {
                   const QStringList now = laterFileTexts();
                   // Both conditions are needed. A Return that acted twice would give "buy milk" a
                   // count of 2, while the total catches any other entry added or lost along the
                   // way.
                   return now.count(QStringLiteral("buy milk")) == 1 && now.size() == b.keptTexts.size() + 1
                       ? QString()
                       : QStringLiteral("the Later file holds [%1]").arg(now.join(u", ")); }};

    out << Row{QStringLiteral("notch: Return runs the file action's job"), Place::notch, convertJob, {QStringLiteral("Return")}, [](Bench& b) {
                   const FileActions& actions = b.app->store<FileActions>();
                   const QStringList results = actions.results();
                   if (actions.phase() != FileActions::Phase::Done || results.size() != 1)
                       return QStringLiteral("the job is in phase %1 with %2 results").arg(int(actions.phase())).arg(results.size());
                   // The converted file is opened and must have the source picture's 1200 × 800
                   // pixels. A file that can't be read gives a null image, whose size differs, so
                   // it fails too.
                   return QImage(results.first()).size() == QSize(1200, 800) ? QString() : QStringLiteral("%1 isn't the converted picture").arg(results.first());
               }};
    out << Row{QStringLiteral("notch: Escape closes the file action's job and leaves the notch open"), Place::notch, convertJob, {QStringLiteral("Escape")}, [](Bench& b) {
                   // The job is the innermost open thing here, so Escape has to end it and leave
                   // the notch expanded.
                   const bool job = b.app->store<FileActions>().hasJob();
                   return !job && b.model().expanded() ? QString() : QStringLiteral("the job is %1, the notch %2").arg(job ? QStringLiteral("there") : QStringLiteral("gone"), b.model().expanded() ? QStringLiteral("open") : QStringLiteral("closed"));
               }};

    out << Row{QStringLiteral("settings: Ctrl+F puts the keys in the search, which filters the pages"), Place::settings, [](Bench&) {
                   Bench::settingsController()->setProperty("search", QString());
                   // A search left from an earlier row is cleared first, and more than one page
                   // must be listed. Otherwise the single page expected afterwards wouldn't prove
                   // that the typed word filtered anything.
                   return Bench::sidebarPages().size() > 1; }, {QStringLiteral("ctrl+f"), QStringLiteral("type paste")}, [](Bench&) {
                   QQuickWindow* window = shownWindow(u"settings");
                   QQuickItem* search = namedItem(window->contentItem(), QStringLiteral("settingsSearch"));
                   if (window->activeFocusItem() != search)
                       return QStringLiteral("the search field hasn't the keys");
                   const QStringList pages = Bench::sidebarPages();
                   // Ties the row to the search terms of the pages: "paste" has to match the
                   // clipboard page and no other. A new page that matches the word changes this
                   // result.
                   return pages == QStringList{QStringLiteral("clipboard")} ? QString() : QStringLiteral("the sidebar lists [%1]").arg(pages.join(u", ")); }};
    out << Row{QStringLiteral("settings: Return opens the page of the sidebar row that has the keys"), Place::settings, [](Bench&) {
                   QObject* controller = Bench::settingsController();
                   controller->setProperty("search", QString());
                   // Starts on General, so ending on the clipboard page can only come from the row
                   // that was opened. The filter leaves that one page, Tab moves into the sidebar,
                   // and the focus step makes sure that Return lands on the row.
                   controller->setProperty("page", QStringLiteral("general"));
                   return controller->property("page").toString() == u"general";
               },
               {QStringLiteral("ctrl+f"), QStringLiteral("type paste"), QStringLiteral("Tab"), QStringLiteral("focus sidebarRow"), QStringLiteral("Return")},
               settingsPage(QStringLiteral("clipboard"))};
    out << Row{QStringLiteral("settings: Ctrl+[ goes back a page"), Place::settings, generalThenAbout, {QStringLiteral("ctrl+bracketleft")}, settingsPage(QStringLiteral("general"))};
    out << Row{QStringLiteral("settings: Alt+Left goes back a page"), Place::settings, generalThenAbout, {QStringLiteral("alt+Left")}, settingsPage(QStringLiteral("general"))};
    out << Row{QStringLiteral("settings: Ctrl+] goes forward a page"), Place::settings, generalThenAboutThenBack, {QStringLiteral("ctrl+bracketright")}, settingsPage(QStringLiteral("about"))};
    out << Row{QStringLiteral("settings: Alt+Right goes forward a page"), Place::settings, generalThenAboutThenBack, {QStringLiteral("alt+Right")}, settingsPage(QStringLiteral("about"))};
    out << Row{QStringLiteral("settings: Escape leaves the window open and the notch closed"), Place::settings, [](Bench&) { return true; }, {QStringLiteral("Escape")}, [](Bench& b) {
                   // Nothing is meant to change here, so the judge would pass straight away. The
                   // wait before judging is what gives a late close or a late opening of the notch
                   // time to show.
                   if (!shownWindow(u"settings"))
                       return QStringLiteral("the settings window closed");
                   return b.model().expanded() ? QStringLiteral("the notch opened") : QString(); }};

    const auto welcomeStep = [](int step) {
        return [step](Bench&) {
            const int now = Bench::welcomeFlow()->property("step").toInt();
            return now == step ? QString() : QStringLiteral("the welcome shows step %1, not %2").arg(now).arg(step);
        };
    };
    const auto onStep = [](int step) {
        return [step](Bench&) {
            QObject* flow = Bench::welcomeFlow();
            // The step is set by name through the flow's own method and read back, so a step the
            // flow refuses fails the preparation.
            QMetaObject::invokeMethod(flow, "go", Q_ARG(int, step));
            return flow->property("step").toInt() == step;
        };
    };
    out << Row{QStringLiteral("welcome: Return goes on to the next step"), Place::welcome, onStep(0), {QStringLiteral("Return")}, welcomeStep(1)};
    // Starts on step 2 so that going back one step, to 1, differs from jumping to the beginning,
    // which would give 0.
    out << Row{QStringLiteral("welcome: Ctrl+Left goes back a step"), Place::welcome, onStep(2), {QStringLiteral("ctrl+Left")}, welcomeStep(1)};
    out << Row{QStringLiteral("welcome: Alt+Left goes back a step"), Place::welcome, onStep(2), {QStringLiteral("alt+Left")}, welcomeStep(1)};
    out << Row{QStringLiteral("feedback: Escape closes the window"), Place::feedback, [](Bench&) { return true; }, {QStringLiteral("Escape")}, [](Bench&) { return Bench::windowOf(Place::feedback) ? QStringLiteral("the feedback window is open") : QString(); }};
    return out;
}

} // namespace

// All rows share one launched app, so a row starts from whatever the one before left behind.
// `Bench::enter` and the row's preparation bring it to a known state; a new row must set all that
// its judge relies on.
class TestDesignKeys : public QObject {
    Q_OBJECT
    Bench m_bench;

private slots:
    void initTestCase()
    {
        QmlWarnings::failTest();
        // Stored before the delegate is made, so that the launch already starts with these values.
        Defaults::shared().setValue(QStringLiteral("onboarded"), true);
        Defaults::shared().setValue(QStringLiteral("peekOnApproval"), false);
        Paths::ensureDirectories();
        m_bench.picture = QDir::homePath() + QStringLiteral("/Screenshot keys.png");
        QImage picture(1200, 800, QImage::Format_RGB32);
        // Red grows from left to right and green from top to bottom, so different parts of the
        // picture have different colours and a shifted or cropped copy isn't equal to it. At x 600
        // and y 400 both come to 127 by integer division.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixel(x, y, qRgb(x * 255 / picture.width(), y * 255 / picture.height(), 160));
        QVERIFY(picture.save(m_bench.picture));
        m_bench.app = std::make_unique<AppDelegate>();
        m_bench.app->launch();
        QVERIFY(m_bench.app->notch());
        QVERIFY(movePointerTo(960, 1000));
    }

    // Takes the app down here; otherwise it would live on until the test object itself is
    // destroyed.
    void cleanupTestCase() { m_bench.app.reset(); }
    void init() { QmlWarnings::failTest(); }

    // Every key the notch's "…" menu shows beside an entry, read from the menu as it is drawn,
    // pressed in the open notch with the menu shut: it does what the entry does.
    void shownMenuKeyDoesItsWork_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("keys");
        // The rows are read from the live menu, which exists only with the open panel, so the
        // notch is opened already while the data is being collected.
        QVERIFY(m_bench.enter(Place::notch));
        QObject* menu = nullptr;
        // The menu hangs off an item of the open panel, which the panel's host made.
        const auto find = [&] {
            QList<QQuickItem*> items{shownWindow(u"notch")->contentItem()};
            while (!items.isEmpty() && !menu) {
                QQuickItem* item = items.takeFirst();
                // The menu is a child object of an item but not one of its visual children, so
                // `childItems` wouldn't list it. Direct children are enough at each item, since
                // the loop visits the whole visual tree itself.
                menu = item->findChild<QObject*>(QStringLiteral("headerMenu"), Qt::FindDirectChildrenOnly);
                items << item->childItems();
            }
            return menu != nullptr;
        };
        QVERIFY(waitFor(find));
        int shown = 0;
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            QQuickItem* item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
            // Entries without a shortcut give an empty text, and so do items without such a
            // property, like a separator; both are passed over.
            const QString keys = item ? item->property("shortcut").toString() : QString();
            if (keys.isEmpty())
                continue;
            QTest::newRow(qPrintable(item->property("text").toString() + QStringLiteral("  ") + keys))
                << item->property("text").toString() << keys;
            ++shown;
        }
        // Without a lower limit, a menu whose shortcuts could no longer be read would leave few
        // rows or none, and the test would check next to nothing.
        QVERIFY2(shown >= 3, "the menu shows fewer keys than New Widget's, Settings' and Quit's");
    }

    void shownMenuKeyDoesItsWork()
    {
        QFETCH(QString, entry);
        QFETCH(QString, keys);
        QVERIFY(m_bench.enter(Place::notch));
        // Set up before the key is pressed, because a spy records only the signals sent while it
        // exists. The judge for Quit reads it.
        QSignalSpy performed(&m_bench.app->store<AppActions>(), &AppActions::triggered);
        // The X name of each key: "Ctrl+," is ctrl+comma.
        QStringList names;
        // The menu's text is turned into what xdotool takes, part by part: "Ctrl+Shift+N" becomes
        // "ctrl+shift+n". The comma needs its X name.
        for (const QString& key : keys.split(QLatin1Char('+')))
            names << (key == QLatin1String(",") ? QStringLiteral("comma") : key.toLower());
        QVERIFY(Bench::press(names.join(QLatin1Char('+'))));
        const auto judges = QMap<QString, std::function<bool()>>{
            {QStringLiteral("New Widget…"),
             [this] { return m_bench.app->store<WidgetBuilder>().isOpen() && m_bench.model().expanded(); }},
            {QStringLiteral("Settings…"), [] { return Bench::windowOf(Place::settings) != nullptr; }},
            // The app's quit ends the event loop it runs; the test's own loop is no such loop, so
            // the action asked for is the judge (the launched app's quit: tst_menusonscreen).
            {QStringLiteral("Quit Halvane"),
             [&] {
                 // Looks through all recorded signals instead of just the last, as other actions
                 // may have been triggered in the meantime. The first argument is the action.
                 return std::any_of(performed.begin(), performed.end(), [](const QList<QVariant>& args) {
                     return args.at(0).value<AppActions::AppAction>() == AppActions::AppAction::Quit;
                 });
             }},
        };
        // An entry that gains a shown key also needs a judge in the map above. Until it has one,
        // its row fails here with the entry's name.
        QVERIFY2(judges.contains(entry), qPrintable(entry + QStringLiteral(": a shown key with no judge here")));
        QVERIFY2(waitFor(judges.value(entry)), qPrintable(entry + QStringLiteral(": ") + keys + QStringLiteral(" did nothing")));
        // Puts back what the entries opened. `enter` closes the other windows but knows nothing of
        // the widget builder, which would otherwise still be open in the next row.
        if (QQuickWindow* settings = Bench::windowOf(Place::settings))
            settings->close();
        m_bench.app->store<WidgetBuilder>().setIsOpen(false);
    }

    void keyDoesItsWork_data()
    {
        QTest::addColumn<int>("row");
        const QList<Row> table = rows();
        // A row holds functions, so only its index goes through the data table. The name becomes
        // the tag that shows up in the test's output.
        for (int i = 0; i < table.size(); ++i)
            QTest::newRow(qPrintable(table.at(i).name)) << i;
    }

    void keyDoesItsWork()
    {
        QFETCH(int, row);
        // A copy on purpose: `rows()` returns a temporary list, and a reference to one of its
        // elements would dangle after this statement.
        const Row r = rows().at(row);
        QVERIFY2(m_bench.enter(r.place), "the row's window didn't come up with the keyboard");
        QVERIFY2(r.prepare(m_bench), "the row's preparation failed");
        for (const QString& step : r.steps)
            QVERIFY2(Bench::press(step), qPrintable(QStringLiteral("%1 (the keys are with %2)").arg(step, Bench::keyHolder())));
        // Every key has arrived once a Shift sent after them has (or no window of this process has
        // the keys any more: a key closed it); then the short span in which a key that acts late
        // or twice shows too.
        ShiftsSeen shifts;
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("shift")}));
        (void)waitFor([&shifts] { return shifts.count() > 0 || !QGuiApplication::focusWindow(); });
        QuietSpan::hold();
        QString verdict;
        // The result of the wait isn't needed, as `verdict` carries it. Each poll overwrites the
        // text, so after five seconds it describes the last state seen, and an empty text means
        // that the row passed.
        waitFor([&] { return (verdict = r.judge(m_bench)).isEmpty(); }, 5000);
        QVERIFY2(verdict.isEmpty(), qPrintable(verdict));
    }
};

// Rows close the editor, the settings and the other windows. With Qt's default, closing the last
// visible one would ask the application to quit in the middle of the table.
HALVANE_XVFB_TEST_MAIN(QApplication, TestDesignKeys, QApplication::setQuitOnLastWindowClosed(false))

#include "tst_designkeys.moc"
