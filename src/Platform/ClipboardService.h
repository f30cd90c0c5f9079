#pragma once

#include "Platform/ClipboardCopy.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// What the desktop's clipboard offers beyond Qt's QClipboard, asked before the history and the
// quick tools choose how to follow and set it: whether every copy is handed over whichever window
// has focus, whether Qt hears of each new copy at once, and whether other applications' copies can
// be seen at all. The desktop's implementation is chosen once (shared()); tests give their own.
class ClipboardService : public QObject {
    Q_OBJECT
public:
    using Copy = ClipboardCopy;

    using QObject::QObject;

    // Every copy of every application arrives through copied(), whichever window has focus and
    // however busy the main thread was when it was made, and setText() reaches every application
    // without focus (a Wayland compositor's data control; an X server with XFixes, watched from a
    // connection and thread of our own).
    virtual bool handsOverCopies() const = 0;
    // Qt's clipboard hears of each new owner of the selection as it changes, whichever program
    // took it (an X server with XFixes); elsewhere it has to be looked at now and then.
    virtual bool announcesChanges() const = 0;
    // Copies made in other applications can be seen at all; a Wayland desktop without data
    // control shows them only to the window that has focus.
    virtual bool seesOtherCopies() const = 0;
    // Decides from the types and the hint whether a handed-over copy's text is read at all.
    virtual void setTextWanted(std::function<bool(const QStringList&, const QByteArray&)> wanted) = 0;
    // Puts `text` on the clipboard (and the primary selection with `primaryToo`) for every
    // application, where handsOverCopies(). Our own copy isn't announced back through copied().
    virtual void setText(const QString& text, bool primaryToo) = 0;

    // This desktop's clipboard, chosen on the first call (once the application object exists).
    static ClipboardService& shared();

signals:
    // A copy was made (only where handsOverCopies()), in the order they were made: by another
    // application, or by this one where the desktop tells (Copy::ours).
    void copied(const ClipboardService::Copy& copy);
};
