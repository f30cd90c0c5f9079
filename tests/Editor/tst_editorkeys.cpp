/*
 * Sends made-up key presses through the application to windows that are never shown, and checks
 * which ones EditorKeys takes and what it does with them. A press meets the application's event
 * filters first and reaches the window only if they let it pass, so the window's own count tells
 * taken from passed. The window's object name decides whether the editor's keys apply, and its
 * focus object decides whether the user is typing. Qt runs the filter installed last first, which
 * the Escape test relies on.
 */
#include "Editor/EditorKeys.h"
#include "EditorFixture.h"

#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QWindow>

namespace {

// Something that takes typed text, as a focused text field does.
class TextField final : public QObject {
public:
    // Answers the query Qt uses to ask an object about text input: enabled, and not read-only.
    // Other events go to QObject, which leaves them alone as far as typing is concerned.
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::InputMethodQuery)
            return QObject::event(e);
        auto* query = static_cast<QInputMethodQueryEvent*>(e);
        query->setValue(Qt::ImEnabled, true);
        query->setValue(Qt::ImReadOnly, false);
        query->accept();
        return true;
    }
};

class Window final : public QWindow {
public:
    QObject* focus = nullptr;
    int seen = 0; // key presses that reached the window
    // With no focus set this gives the window itself, as QWindow does. A plain window leaves the
    // input method query unanswered, so it doesn't count as typing.
    QObject* focusObject() const override { return focus ? focus : const_cast<Window*>(this); }

protected:
    void keyPressEvent(QKeyEvent*) override { ++seen; }
};

// Stands in for the notch's own key filter, which swallows Escape in every window.
class EarlierFilter final : public QObject {
public:
    int escapes = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning true ends the delivery, so neither the window nor a filter installed before
        // this one sees the press.
        if (watched->isWindowType() && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            ++escapes;
            return true;
        }
        return false;
    }
};

} // namespace

class EditorKeysTest : public QObject {
    Q_OBJECT

private slots:

    void keys_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("mods");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("typing");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<QString>("tool"); // the tool afterwards (it starts as arrow)
        QTest::addColumn<bool>("markLeft");
        QTest::addColumn<int>("copies");

        const QString editor = QStringLiteral("editor");
        const Qt::KeyboardModifiers none;
        // One row for each tool in the list, so a tool added there is tested without a new row
        // here.
        for (const Shot::ToolInfo& info : Shot::tools()) {
            const QString key = QString(QLatin1Char(info.key));
            // The tool's key has to be a lower-case letter. Qt's letter keys run in the same
            // order, so 't' - 'a' is 19 and Key_A + 19 is Key_T.
            QTest::addRow("%s picks %s", qPrintable(key), info.raw)
                << editor << int(Qt::Key_A + (info.key - 'a')) << none << key << false
                << true << QString::fromLatin1(info.raw) << true << 0;
        }
        // Caps Lock makes the text a capital but sets no modifier. The Shift+T row has the same
        // text and passes, so the modifiers decide, not the letter's case.
        QTest::newRow("Caps Lock doesn't stop T") << editor << int(Qt::Key_T) << none << "T" << false << true << "text" << true << 0;
        QTest::newRow("keypad flag is ignored") << editor << int(Qt::Key_T) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "t" << false << true << "text" << true << 0;
        QTest::newRow("Shift+T") << editor << int(Qt::Key_T) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "T" << false << false << "arrow" << true << 0;
        QTest::newRow("Alt+T") << editor << int(Qt::Key_T) << Qt::KeyboardModifiers(Qt::AltModifier) << "t" << false << false << "arrow" << true << 0;
        QTest::newRow("Ctrl+T") << editor << int(Qt::Key_T) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x14" << false << false << "arrow" << true << 0;
        QTest::newRow("T while typing types") << editor << int(Qt::Key_T) << none << "t" << true << false << "arrow" << true << 0;
        QTest::newRow("unknown key passes") << editor << int(Qt::Key_Q) << none << "q" << false << false << "arrow" << true << 0;
        QTest::newRow("Backspace deletes") << editor << int(Qt::Key_Backspace) << none << "\b" << false << true << "arrow" << false << 0;
        QTest::newRow("Delete deletes") << editor << int(Qt::Key_Delete) << none << "\x7f" << false << true << "arrow" << false << 0;
        QTest::newRow("Backspace while typing edits the field") << editor << int(Qt::Key_Backspace) << none << "\b" << true << false << "arrow" << true << 0;
        QTest::newRow("Escape picks select") << editor << int(Qt::Key_Escape) << none << "\x1b" << false << true << "select" << true << 0;
        QTest::newRow("Ctrl+Return copies and closes") << editor << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\r" << false << true << "arrow" << true << 1;
        // The exception to the typing rule: T and Backspace are left to the field, but this still
        // copies.
        QTest::newRow("Ctrl+Return also while typing") << editor << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\r" << true << true << "arrow" << true << 1;
        QTest::newRow("Ctrl+Shift+Return passes") << editor << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << "\r" << false << false << "arrow" << true << 0;
        QTest::newRow("Ctrl+Z is the toolbar's") << editor << int(Qt::Key_Z) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\x1a" << false << false << "arrow" << true << 0;
        QTest::newRow("editor with a suffix") << "editor-2" << int(Qt::Key_T) << none << "t" << false << true << "text" << true << 0;
        // The same three presses act in an editor, so here it is the window's name alone that must
        // let them pass.
        QTest::newRow("settings window untouched") << "settings" << int(Qt::Key_T) << none << "t" << false << false << "arrow" << true << 0;
        QTest::newRow("notch's Delete untouched") << "notch" << int(Qt::Key_Delete) << none << "\x7f" << false << false << "arrow" << true << 0;
        QTest::newRow("welcome's Ctrl+Return untouched") << "welcome" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << "\r" << false << false << "arrow" << true << 0;
    }

    // Through the application's filter, as a key press reaches a window.
    void keys()
    {
        QFETCH(QString, window);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, mods);
        QFETCH(QString, text);
        QFETCH(bool, typing);
        QFETCH(bool, consumed);
        QFETCH(QString, tool);
        QFETCH(bool, markLeft);
        QFETCH(int, copies);

        DocFixture f(false);
        f.doc->load(picture(40, 20));
        const Annotation box = mark(Shot::Tool::rect, {{0.1, 0.1}, {0.5, 0.5}});
        f.doc->setAnnotations({box});
        // The Backspace and Delete rows need a selected mark to remove, and the selection has to
        // outlive the change of tool that follows.
        f.doc->setSelection(box.id);
        f.doc->setTool(Shot::Tool::arrow);
        EditorKeys keys(*f.doc);
        keys.install();
        // A second install must change nothing. Were a press handled twice, Ctrl+Return would give
        // two copy signals where its rows expect one.
        keys.install();
        QSignalSpy copy(&keys, &EditorKeys::copyAndCloseRequested);

        Window w;
        w.setObjectName(window);
        TextField field;
        if (typing)
            w.focus = &field;
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        // Delivery is finished when notify returns, so the results can be read straight away and
        // the event can live on the stack.
        qApp->notify(&w, &press);

        QCOMPARE(Shot::raw(f.doc->tool()), tool);
        QCOMPARE(f.doc->annotations().size() == 1, markLeft);
        QCOMPARE(copy.size(), copies);
        // The signal has to name the window the press went to. Rows that expect no copy have no
        // first signal to read.
        if (copies)
            QCOMPARE(copy.first().first().value<QWindow*>(), &w);
        QCOMPARE(w.seen == 0, consumed);
    }

    void escapeStopsAtTheEditor()
    {
        DocFixture f(false);
        EarlierFilter notch;
        // Installed before EditorKeys on purpose: the later filter gets the press first and can
        // keep it from this one.
        qApp->installEventFilter(&notch);
        Window w;
        w.setObjectName(QStringLiteral("editor"));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));

        {
            // Before any editor opened, the notch's filter has Escape.
            qApp->notify(&w, &escape);
            QCOMPARE(notch.escapes, 1);
        }
        EditorKeys keys(*f.doc);
        keys.install();
        // Any tool but select would do; it makes the change that Escape brings visible.
        f.doc->setTool(Shot::Tool::pen);
        qApp->notify(&w, &escape);
        QCOMPARE(notch.escapes, 1);
        QCOMPARE(f.doc->tool(), Shot::Tool::select);

        Window settings;
        settings.setObjectName(QStringLiteral("settings"));
        // EditorKeys still comes first here but lets the press go by the window's name, so the
        // notch's filter counts its second Escape.
        qApp->notify(&settings, &escape);
        QCOMPARE(notch.escapes, 2);
        qApp->removeEventFilter(&notch);
    }
};

HALVANE_TEST_GUI_MAIN(EditorKeysTest)
#include "tst_editorkeys.moc"
