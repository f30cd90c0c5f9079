#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class ClipboardService;
class Defaults;
class PaneHost;
class PasteKeyboard;

// The Clipboard pane: the Super+Shift+V cycling switch, whether that key is held by another
// program, and whether a cycled item can be pasted by typing Ctrl+V (the display has XTest),
// checked again every 1.5 s while the pane shows.
class ClipboardPaneModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool clipCycle READ clipCycle WRITE setClipCycle NOTIFY clipCycleChanged FINAL)
    Q_PROPERTY(bool cycleTaken READ cycleTaken NOTIFY cycleTakenChanged FINAL)
    Q_PROPERTY(bool canPaste READ canPaste NOTIFY canPasteChanged FINAL)
    Q_PROPERTY(QString cycleSubtitle READ cycleSubtitle NOTIFY cycleTakenChanged FINAL)
    Q_PROPERTY(QString historyNote READ historyNote NOTIFY historyNoteChanged FINAL)
    Q_PROPERTY(QString pasteSubtitle READ pasteSubtitle CONSTANT FINAL)

public:
    static constexpr int pollMs = 1500;

    ClipboardPaneModel(Defaults& defaults, PasteKeyboard& keyboard, const ClipboardService& clipboard, PaneHost* host,
                       QObject* parent = nullptr);

    bool clipCycle() const { return m_clipCycle; }
    void setClipCycle(bool on);
    bool cycleTaken() const { return m_cycleTaken; }
    bool canPaste() const { return m_canPaste; }
    QString cycleSubtitle() const;
    // What the history keeps, and where the desktop lets no app see the copies, that it can't.
    QString historyNote() const;
    QString pasteSubtitle() const;

    // Pure: the history's note, for how many items it keeps and a session where other apps'
    // copies are seen or not.
    static QString historyNote(int kept, bool copiesSeen);

    // True exactly when cycling is on, the application has a clip cycler, and its trigger
    // couldn't be registered.
    bool computeCycleTaken() const;

    // One check of the paste permission (the timer's step).
    void poll();

signals:
    void clipCycleChanged();
    void cycleTakenChanged();
    void canPasteChanged();
    // What the history keeps changed.
    void historyNoteChanged();

private:
    void setCycleTaken(bool taken);
    // How many items the history keeps, as the note says it.
    int kept() const;

    Defaults& m_defaults;
    PasteKeyboard& m_keyboard;
    const ClipboardService& m_clipboard;
    PaneHost* m_host;
    bool m_clipCycle;
    bool m_cycleTaken = false;
    bool m_canPaste = false;
    QTimer m_timer;
};
