#pragma once

#include "Notch/DelayedJob.h"
#include "Support/VisibleText.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class NotchModel;
class QMimeData;
class QWindow;

// The open notch as one drop target. Files dragged over it are offered the file actions that
// fit them in a grid of tiles; a drop on a tile starts that action, a drop anywhere else puts
// the files on the shelf, and text and links go to the Later list. A drag that fits no action
// switches at once to the tab where it will land. The grid stays up while the drag moves from
// the panel onto a tile and goes 0.15 s after the drag has left both.
//
// The views report the drag's movements (targeted, the tile hovered, the drops); the drag's data
// comes from the notch window itself (setDrag). Actions are named by their raw values.
class DropTarget final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool targeted READ targeted WRITE setTargeted NOTIFY targetedChanged)
    Q_PROPERTY(QString hovering READ hovering WRITE setHovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool showActions READ showActions NOTIFY showActionsChanged)
    Q_PROPERTY(QStringList actions READ actions NOTIFY actionsChanged)
    Q_PROPERTY(QString summary READ shownSummary NOTIFY actionsChanged)

public:
    static constexpr int HideMs = 150;

    // What the rest of the system does with a drop; the composition root lends it, and it
    // outlives the target. Without one no action fits and drops are only taken.
    class Receiver {
    public:
        virtual ~Receiver() = default;
        // The actions (raw values) that fit the dragged files; none shows no grid.
        virtual QStringList actionsFor(const QList<QUrl>& files) = 0;
        virtual void start(const QString& action, const QList<QUrl>& files) = 0;
        virtual void addLink(const QString& url) = 0;
        virtual void addText(const QString& text) = 0;
    };

    explicit DropTarget(NotchModel& model, Receiver* receiver = nullptr, QObject* parent = nullptr);

    // The data of the drag over the notch window (valid while the drag lasts).
    void setDrag(const QMimeData* drag);
    // Takes the drag's data from the drags that reach this window, and answers them as a copy.
    void watch(QWindow* window);
    // What a drop on the notch does to the dragged data: it keeps a copy (or a link) and never
    // takes the original away, so a file manager asked to move never deletes the file. Ignore
    // when the source offers neither.
    static Qt::DropAction takenAs(Qt::DropActions offered);

    bool targeted() const { return m_targeted; }
    void setTargeted(bool on);
    QString hovering() const { return m_hovering; }
    void setHovering(const QString& action);
    // A tile's drag left it: clears the hover only when it still names that tile.
    Q_INVOKABLE void leaveTile(const QString& action);
    bool showActions() const { return m_showActions; }
    QStringList actions() const { return m_actions; }
    QString summary() const { return m_summary; }
    QString shownSummary() const { return VisibleText::literal(m_summary); } // it may name a dragged file

    // A new opening of the notch starts with no drag state.
    Q_INVOKABLE void reset();
    // A drop on the panel outside the tiles.
    Q_INVOKABLE void drop();
    // A drop on the tile of `action`.
    Q_INVOKABLE void dropOn(const QString& action);

    const DelayedJob& hideJob() const { return m_hide; }
    void runHideJob() { m_hide.runNow(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void targetedChanged();
    void hoveringChanged();
    void showActionsChanged();
    void actionsChanged();
    // A drop handed its files to `action` (the raw value; "shelf" for a drop on the panel).
    void received(const QString& action);

private:
    void updateActions();
    void setShowActions(bool on);
    void endGrid();
    void receive(const QString& action);

    NotchModel& m_model;
    Receiver* m_receiver;
    QPointer<const QMimeData> m_drag;
    bool m_targeted = false;
    QString m_hovering;
    bool m_showActions = false;
    QStringList m_actions;
    QString m_summary;
    DelayedJob m_hide{this};
};
