/*
 * Drives the drop target through the steps of a drag, with a recording receiver in place of the
 * real one. A case hands over the mime data with setDrag, marks the panel as entered with
 * setTargeted, moves over tiles by name and then drops. What comes out is read from the receiver's
 * lists, the target's own state and the tab selected in the model. One case instead sends real Qt
 * drag events through a watched window, to check the action they are answered with.
 */
#include "Notch/DropTarget.h"
#include "Notch/NotchModel.h"
#include "Notch/NotchTabKind.h"
#include "Support/Defaults.h"
#include "TestHome.h"

#include <QImage>
#include <QMimeData>
#include <QWindow>

namespace {

using Kind = NotchTab::Kind;

// Acts as the receiver and owns the target under test, so each case starts with empty records and
// no drag.
struct Rig : DropTarget::Receiver {
    NotchModel model{Defaults::shared()};
    // The model is declared above because members are built in that order, and the target is given
    // the model as it is constructed.
    DropTarget target{model, this};
    QList<std::pair<QString, QList<QUrl>>> started;
    QStringList links;
    QStringList texts;
    // Counts calls of actionsFor, so that a case can tell a fresh lookup from a kept result.
    int lookups = 0;

    Rig() { model.setVisibleTabs(NotchTab::builtIns()); }

    QStringList actionsFor(const QList<QUrl>& urls) override
    {
        ++lookups;
        QStringList out;
        // One matching name is enough to offer both tiles for the whole list. A list such as
        // archive.zip alone gives none, which is how the cases reach the path without a grid.
        for (const QUrl& u : urls)
            if (u.fileName().endsWith(".png") || u.fileName().endsWith(".pdf"))
                out = {"convert", "resize"};
        return out;
    }
    void start(const QString& action, const QList<QUrl>& files) override { started.append({action, files}); }
    void addLink(const QString& url) override { links << url; }
    void addText(const QString& text) override { texts << text; }
};

// The caller owns the result. The cases keep it in a unique_ptr and hand the target a plain
// pointer, so it has to stay alive until the drag is over.
QMimeData* files(const QStringList& paths)
{
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    return mime;
}

// Stands for the notch's views: takes every drag with the action it arrives with.
class AcceptingWindow final : public QWindow {
protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // Accepting leaves the drop action as it is, so the action a case reads afterwards was
            // not chosen by this window.
            event->accept();
            return true;
        default:
            return QWindow::event(event);
        }
    }
};

} // namespace

// Lets both types be stored in test data columns and fetched again. The macro has to stand outside
// any namespace, and before the code that uses the types.
Q_DECLARE_METATYPE(Qt::DropActions)
Q_DECLARE_METATYPE(Qt::DropAction)

class TestDropTarget : public QObject {
    Q_OBJECT

private slots:
    void gridFollowsTheDrag()
    {
        Rig rig;
        std::unique_ptr<QMimeData> drag(files({"/tmp/a.png", "/tmp/b.png"}));
        rig.target.setDrag(drag.get());
        rig.target.setTargeted(true);
        QVERIFY(rig.target.showActions());
        QCOMPARE(rig.target.actions(), (QStringList{"convert", "resize"}));
        QCOMPARE(rig.target.summary(), QStringLiteral("2 images"));
        // From the panel onto a tile: the panel's flag drops, the tile's hover holds the grid.
        rig.target.setHovering("resize");
        // Two things hold the grid up, the panel's flag and a hovered tile. Dropping one while the
        // other stands must not even schedule the hiding.
        rig.target.setTargeted(false);
        QVERIFY(rig.target.showActions());
        QVERIFY(!rig.target.hideJob().isPending());
        // Off the tile and off the notch: the grid goes 0.15 s later.
        rig.target.leaveTile("convert"); // another tile's leave changes nothing
        QCOMPARE(rig.target.hovering(), QStringLiteral("resize"));
        rig.target.leaveTile("resize");
        QVERIFY(rig.target.hideJob().isPending());
        QCOMPARE(rig.target.hideJob().interval(), DropTarget::HideMs);
        // Back within the delay: still up, actions not looked up again.
        rig.target.setTargeted(true);
        // Coming back has to cancel the pending job, or the grid would vanish under a drag that is
        // over the panel again.
        QVERIFY(!rig.target.hideJob().isPending());
        QCOMPARE(rig.lookups, 1);
        rig.target.setTargeted(false);
        // Runs the delayed work at once, so the case does not depend on a real timer.
        rig.target.runHideJob();
        QVERIFY(!rig.target.showActions());
    }

    // Moving from one tile to the next, the new tile's enter may come before or after the old
    // tile's leave; either way the new tile is lit and the grid stays, off the panel as well.
    void hoverMovesBetweenTiles_data()
    {
        QTest::addColumn<bool>("enterFirst");
        QTest::newRow("enter, then leave") << true;
        QTest::newRow("leave, then enter") << false;
    }
    void hoverMovesBetweenTiles()
    {
        QFETCH(bool, enterFirst);
        Rig rig;
        std::unique_ptr<QMimeData> drag(files({"/tmp/a.png"}));
        rig.target.setDrag(drag.get());
        rig.target.setTargeted(true);
        rig.target.setHovering("convert");
        rig.target.setTargeted(false);
        // With enter first, the leave names "convert" while "resize" is already hovered, so it
        // must not clear the hover. With leave first, neither the panel nor a tile holds the grid
        // for a moment, so the hiding is scheduled and the next enter has to call it off.
        if (enterFirst) {
            rig.target.setHovering("resize");
            rig.target.leaveTile("convert");
        } else {
            rig.target.leaveTile("convert");
            rig.target.setHovering("resize");
        }
        QCOMPARE(rig.target.hovering(), QStringLiteral("resize"));
        QVERIFY(rig.target.showActions());
        QVERIFY(!rig.target.hideJob().isPending());
    }

    void dropOnATileStartsItsAction()
    {
        Rig rig;
        std::unique_ptr<QMimeData> drag(files({"/tmp/doc.pdf"}));
        rig.target.setDrag(drag.get());
        rig.target.setTargeted(true);
        rig.target.setHovering("convert");
        rig.target.dropOn("convert");
        // A drop ends the drag's state as a whole: grid, actions and hover are all cleared, so
        // none of it carries over into the next drag.
        QVERIFY(!rig.target.showActions());
        QVERIFY(rig.target.actions().isEmpty());
        QVERIFY(rig.target.hovering().isEmpty());
        QCOMPARE(rig.started.size(), 1);
        QCOMPARE(rig.started.first().first, QStringLiteral("convert"));
        QCOMPARE(rig.started.first().second, QList<QUrl>{QUrl::fromLocalFile("/tmp/doc.pdf")});
    }

    void dropOutsideTheTilesShelves()
    {
        Rig rig;
        std::unique_ptr<QMimeData> drag(files({"/tmp/a.png"}));
        rig.target.setDrag(drag.get());
        rig.target.setTargeted(true);
        rig.target.setHovering("resize");
        // The panel's flag is still set here, so this is a drop on the panel between the tiles.
        rig.target.leaveTile("resize");
        rig.target.drop();
        QVERIFY(!rig.target.showActions());
        QCOMPARE(rig.started.size(), 1);
        QCOMPARE(rig.started.first().first, QStringLiteral("shelf")); // not the last hovered tile
    }

    void filesWithoutActionsGoToTheShelf()
    {
        Rig rig;
        std::unique_ptr<QMimeData> drag(files({"/tmp/archive.zip"}));
        rig.target.setDrag(drag.get());
        rig.target.setTargeted(true);
        // The receiver offers nothing for a zip, so no grid appears and the Shelf tab is selected
        // on entering, before the drop.
        QVERIFY(!rig.target.showActions());
        QCOMPARE(rig.model.tab(), NotchTab(Kind::Shelf));
        QCOMPARE(rig.model.tabDirection(), 1);
        // The shelf is reached through the same start call as the tiles, under the action name
        // "shelf".
        rig.target.drop();
        QCOMPARE(rig.started.first().first, QStringLiteral("shelf"));
    }

    void textAndLinksGoToLater()
    {
        Rig rig;
        QMimeData link;
        link.setUrls({QUrl("https://example.com/a")});
        // The same address comes as a URL and as text, as many sources send it. It must be saved
        // once, as a link, and not again as a text.
        link.setText("https://example.com/a");
        rig.target.setDrag(&link);
        rig.target.setTargeted(true);
        QCOMPARE(rig.model.tab(), NotchTab(Kind::Later));
        rig.target.drop();
        QCOMPARE(rig.links, QStringList{"https://example.com/a"});
        QVERIFY(rig.texts.isEmpty());

        Rig second;
        QMimeData text;
        text.setText("buy milk");
        second.target.setDrag(&text);
        second.target.drop(); // selects Later even without entering first
        QCOMPARE(second.texts, QStringList{"buy milk"});
        QCOMPARE(second.model.tab(), NotchTab(Kind::Later));
        QVERIFY(second.started.isEmpty());
    }

    // A drag whose source asks for a move (Shift held in a file manager) is answered as a copy at
    // every step, so the source never deletes the original; a move-only drag isn't taken.
    void dragsAreTakenAsCopies_data()
    {
        QTest::addColumn<Qt::DropActions>("offered");
        QTest::addColumn<Qt::DropAction>("taken");
        QTest::newRow("copy, move, link") << (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) << Qt::CopyAction;
        QTest::newRow("copy or move") << (Qt::CopyAction | Qt::MoveAction) << Qt::CopyAction;
        // Without a copy on offer a link is taken, which also leaves the original where it is.
        QTest::newRow("move or link") << (Qt::MoveAction | Qt::LinkAction) << Qt::LinkAction;
        QTest::newRow("move only") << Qt::DropActions(Qt::MoveAction) << Qt::IgnoreAction;
    }

    void dragsAreTakenAsCopies()
    {
        QFETCH(Qt::DropActions, offered);
        QFETCH(Qt::DropAction, taken);
        Rig rig;
        AcceptingWindow window;
        // Has to come before the events are sent, as it ties the window to the target.
        rig.target.watch(&window);
        std::unique_ptr<QMimeData> drag(files({"/tmp/a.txt"}));
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, offered, drag.get(), Qt::LeftButton, Qt::ShiftModifier);
        QDragMoveEvent move(at, offered, drag.get(), Qt::LeftButton, Qt::ShiftModifier);
        QDropEvent drop(at, offered, drag.get(), Qt::LeftButton, Qt::ShiftModifier);
        // Enter, move and drop go in the order of a real drag. The list's type is spelled out
        // because the three pointers have different types, from which none could be deduced.
        for (QDropEvent* event : std::initializer_list<QDropEvent*>{&enter, &move, &drop}) {
            QCoreApplication::sendEvent(&window, event);
            // The window accepts each of these events by itself, so the refusal of a move-only
            // drag has to come from the target watching it.
            QCOMPARE(event->isAccepted(), taken != Qt::IgnoreAction);
            if (event->isAccepted())
                QCOMPARE(event->dropAction(), taken);
        }
    }

    void rawImageBecomesAFile()
    {
        Rig rig;
        QMimeData image;
        QImage pixels(4, 4, QImage::Format_ARGB32);
        pixels.fill(Qt::red);
        image.setImageData(pixels);
        rig.target.setDrag(&image);
        rig.target.setTargeted(true);
        // The receiver offers tiles only for names ending in .png or .pdf, so the image must have
        // been asked about under such a name although the drag holds no file.
        QVERIFY(rig.target.showActions()); // offered as an image
        rig.target.drop();
        QCOMPARE(rig.started.size(), 1);
        QCOMPARE(rig.started.first().first, QStringLiteral("shelf"));
        const QUrl saved = rig.started.first().second.first();
        QCOMPARE(saved.fileName(), QStringLiteral("Dropped image.png"));
        // The file has to be on disk by the time the receiver is given its URL.
        QVERIFY(QFile::exists(saved.toLocalFile()));
    }
};

HALVANE_TEST_GUI_MAIN(TestDropTarget)
#include "tst_droptarget.moc"
