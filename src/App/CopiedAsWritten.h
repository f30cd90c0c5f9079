#pragma once

#include <QClipboard>
#include <QObject>

// What a person selects or copies out of a shown command, path or link is the text as it came.
// The views lay such text out with invisible ordering marks (VisibleText::literal), and Qt's text
// controls copy what they hold: pasted into a shell, those marks would change the command. When
// this process has just put text on the clipboard or the X11 primary selection from a read-only
// text control's selection, and that text holds ordering marks, the marks are taken out. A
// read-only control shows text through VisibleText, which writes out every such character that
// came from outside, so each mark in it is one the layout added. Text copied on purpose (a
// history entry, a Later item) is left alone: it holds what was stored, marks included.
class CopiedAsWritten final : public QObject {
    Q_OBJECT

public:
    explicit CopiedAsWritten(QObject* parent = nullptr);

    // The text without the marks VisibleText::literal adds.
    static QString withoutOrdering(const QString& text);

private:
    void mend(QClipboard::Mode mode);
};
