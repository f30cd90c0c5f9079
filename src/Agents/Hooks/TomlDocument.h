#pragma once

#include "Support/Failure.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Where the statements of a TOML document stand, found the way a TOML reader finds them
// (multi-line arrays and strings, brackets inside strings, comments), so that one key's lines can
// be edited and every other byte left as the user wrote it. Values are delimited, not judged:
// only what stops a reader from finding where a statement ends is refused.
class TomlDocument {
public:
    struct Entry {
        QStringList key; // decoded parts: `a."b.c"` is {"a", "b.c"}
        QString value; // the value's text as written
        qsizetype firstLine = 0; // indexes into the text split at "\n"
        qsizetype lastLine = 0;
    };

    // Fails with a sentence naming `path` and the first line that can't be read.
    static Result<TomlDocument> read(const QString& text, const QString& path);

    // A table header and the keys of the entries under it.
    struct Table {
        QStringList key;
        bool array = false; // [[…]]
        QList<QStringList> keys;
    };

    // The key/value entries before the first table header, in file order.
    const QList<Entry>& topLevel() const { return m_topLevel; }

    // The table headers, in file order.
    const QList<Table>& tables() const { return m_tables; }

    // A TOML basic string of `text`.
    static QString quoted(const QString& text);

    // The strings of a value that is an array of strings (empty for `[]`); nothing for any
    // other value.
    static std::optional<QStringList> stringArray(const QString& value);

private:
    QList<Entry> m_topLevel;
    QList<Table> m_tables;
};
