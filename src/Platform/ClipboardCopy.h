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
};
