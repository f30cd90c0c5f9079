#pragma once

#include "App/AppDelegate.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>

class QJsonObject;
class QLocalServer;
class QLocalSocket;
class QQuickWindow;

// A test-only view into the running app for the tests and benches that drive it from outside as
// its own process. Off unless HALVANE_TEST_PROBE names a local socket; then the app listens
// there, one request a line and one JSON answer a line:
//   ping              → {"pong":true}, answered by the UI thread, so its delay is the thread's
//   items             → every shown window, and every item a user can act on in its scene (mouse
//                       areas, tap handlers, buttons, switches, menu items, fields, sliders) with
//                       its path in the scene, its kind, its text, its rectangle on screen and a
//                       point where a press reaches it, or none when something covers it; and
//                       whether the notch is open; an item that is the choice already made (a
//                       segment or swatch selected, the current tool) says "chosen", a slider
//                       gives its handle's "position" from 0 to 1, a switch or a button
//                       that stays down whether it is "checked", an item shown in part only
//                       says "clipped"; one of a set of choices not made says "choice"; an
//                       item in a coding agent's row gives its "session"; what answers a double
//                       click or a right click (tap handlers, a MouseArea's double click) is an
//                       item of its own, its path the item's with "#double" or "#menuarea" after;
//                       and the "shortcuts" the shown windows answer, each with its "keys"
//   stores            → a digest of what the settings, Later, clipboard, reminders, shelf and
//                       agent stores hold and of the file action's job, read through each, so a control's effect can be seen,
//                       and their "sizes": how many rows each holds (for the agents, how many
//                       requests wait for an answer; "hiddenTabs": how many tabs are hidden)
//   values            → what the Later, clipboard, reminders and shelf stores hold row by row
//                       (ids, titles, pinned, due dates), the settings file's values, the tab
//                       keys the notch's tab bar shows and the titles the settings' tab list
//                       shows in order (with each title's key), the file action's job (its
//                       action, files, phase, results and the formats chosen), whether the
//                       notch is open and on which tab, the command bar's query,
//                       highlighted row and rows, the editor's tool and selection, and each
//                       window's item with the keyboard focus and whether its focus ring shows
//                       on it
//   digest            → a hash of what the user sees (windows, the scene's items, the clipboard)
//                       and the count of what the desktop was asked to open
//   digest beneath    → the same, with the scenes' menus and popups left out
//   perform <action>  → runs an app action by its link key, as the tray menu does
//   text <name>       → {"text": …, "rect": […]} of the first shown item of that object name,
//                       {} if none is
//   close [id]        → closes the settings, welcome, feedback and editor windows, or the one
//                       of that id
//   reset             → leaves the notch's full-area screens (the command bar, the widget studio
//                       back on its gallery, a file-action job, the clip cycler), which outlast the
//                       notch closing, so the next open shows its tabs
//   closePopups       → closes the open menus and popups of the scenes, {"closed": how many}
//   dismiss           → closes the modal dialog in front, if any
//   shelve <file>     → puts the file on the shelf, as dropping it there does
//   showTabs          → shows every tab hidden
//   input             → what input the app's windows have taken so far: how many "presses",
//                       "releases", "moves", "wheels" and "keys" (each key let go), the
//                       "pointer" where the last of them found it on screen, and the window
//                       with the keyboard ("keys window", its id; empty for none), so a check
//                       that presses or moves from outside waits until the app has it; and
//                       where the notch last found the pointer over any window ("desktop
//                       pointer"), which a check that rests it outside the app waits for
//   settle            → {"busy": […]}: what still moves or is on its way since the last settle
//                       (an animation or transition running that ends, a one-shot QML timer
//                       pending, a Loader or image loading, work on the work pool, or "frame":
//                       the shown windows haven't drawn a frame since the last settle asked for
//                       one); asks each shown window for a frame. Empty: the effects of what came
//                       before the last settle have shown, and the scenes hold still
// With the probe on, the desktop's region capture, colour picker, file manager and mail are fakes
// at the seams the stores take: a capture writes a drawn picture, the picker gives one colour,
// and what would open in another program (a link, mail, a file shown in the file manager) is only
// counted.
class TestProbe final : public QObject {
    Q_OBJECT
public:
    // None unless the environment asks for it.
    static std::unique_ptr<TestProbe> fromEnvironment();
    ~TestProbe() override;

    AppDelegate::Desktop desktop();
    void attach(AppDelegate& app);

public slots:
    void opened(const QUrl& url);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One request the probe answers: its first words, whether text follows them (the rest of the
    // line after one space, handed to `answer` as it came), and what answers it.
    struct Request {
        enum class Takes { Nothing,
                           Text,
                           MaybeText };
        const char* name;
        Takes takes;
        QJsonObject (*answer)(TestProbe& probe, const QString& argument);
    };
    static const QList<Request>& requests();

    explicit TestProbe(const QString& socket);
    QByteArray answer(const QByteArray& line);

    class Fakes;
    std::unique_ptr<Fakes> m_fakes;
    std::unique_ptr<QLocalServer> m_server;
    AppDelegate* m_app = nullptr;
    QStringList m_opened;
    // How many times each setting's change was announced to the app: a check that writes the
    // file as another program does waits for the app to have taken it in.
    QHash<QString, int> m_announced;
    // The input events the app's windows took, by kind, and where the last one found the pointer.
    struct Input {
        int presses = 0;
        int releases = 0;
        int moves = 0;
        int wheels = 0;
        int keys = 0;
        QPoint pointer{-1, -1};
    } m_input;
    // The windows a settle asked to draw that haven't drawn since, and whether one asked yet.
    QList<QPointer<QQuickWindow>> m_unframed;
    QSet<QQuickWindow*> m_framing;
    bool m_frameAsked = false;
    QJsonObject settle();
};
