#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One copy as the clipboard history looks at it: the offered types, the password managers' hint
// and the text (empty when none was offered or it wasn't wanted).
struct ClipboardCopy {
    QStringList formats;
    QByteArray passwordHint;
    QString text;
    // This application made it (where the desktop can tell): the history's own copy-back comes
    // back so.
    bool ours = false;

    // The most of a copy's text the watches read: more than the history keeps of any copy.
    static constexpr qsizetype readLimit = 64 * 1024;

    // Pure: the type a copy's text is read as, from the offered ones; empty when none is text.
    static QString textType(const QStringList& formats);
    // The type that carries the password managers' hint ("secret" for a password).
    static QString hintType();
    // The text of a copy read as `type` (Latin-1 for X's STRING, else UTF-8; one trailing NUL,
    // which some programs send, dropped).
    static QString decode(QByteArray bytes, const QString& type);
};
