#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QWindow;
class ShotDocument;

// The editor's single-key shortcuts. Installed on the application once the first editor opens,
// it sees key presses of every window first and acts only in windows whose object name starts
// with "editor"; everything else passes on untouched.
class EditorKeys final : public QObject {
    Q_OBJECT

public:
    // One key press as the rules see it.
    struct Key {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QString text;
        bool typing = false; // a text field of the window has focus
    };

    enum class Outcome { pass,
                         copyAndClose,
                         deleteSelection,
                         clearSelection,
                         tool };

    explicit EditorKeys(ShotDocument& doc, QObject* parent = nullptr);
    ~EditorKeys() override;

    // Installs the filter on the application; a second call changes nothing.
    Q_INVOKABLE void install();
    bool installed() const { return m_installed; }

    static bool isEditorWindow(const QWindow* window);

    // Ends a pick of a colour dialog's eye dropper in the window, as a click does: Qt's dialog
    // ends one only on a click or a key, so a window closed during a pick would leave the
    // pointer grabbed and the cross cursor on. Nothing happens when no pick is going on.
    Q_INVOKABLE static void endPointerPick(QWindow* window);

    // What the key does in an editor window, acting on the document; consumed unless `pass`.
    Outcome handleKey(const Key& key, QWindow* window);

signals:
    // Ctrl+Return in that editor window; the window copies and closes itself.
    void copyAndCloseRequested(QWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ShotDocument& m_doc;
    bool m_installed = false;
};
