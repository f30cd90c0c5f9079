#include "Platform/Apps/DesktopEntryExec.h"

#include <algorithm>

namespace DesktopEntryExec {

namespace {

// Characters that make an Exec argument need quotes.
bool reserved(QChar c) { return QStringLiteral(" \t\n\"'\\><~|&;$*?#()`").contains(c); }

// Inside double quotes these are written with a backslash before them.
bool escapedInQuotes(QChar c) { return QStringLiteral("\"`$\\").contains(c); }

// Undoes the escapes of a string value (\s \n \t \r \\).
QString unescapeExecString(const QString& value)
{
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        default:
            out += c;
            out += next;
            break;
        }
    }
    return out;
}

} // namespace

QString quote(const QString& program)
{
    QString argument = program;
    if (std::any_of(program.begin(), program.end(), reserved)) {
        argument.clear();
        for (const QChar c : program) {
            if (escapedInQuotes(c))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument = QLatin1Char('"') + argument + QLatin1Char('"');
    }
    // The value is a string first, whose escapes are undone before the quoting is read.
    QString value;
    for (const QChar c : argument) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else if (c == QLatin1Char('%'))
            value += QStringLiteral("%%");
        else
            value += c;
    }
    return value;
}

std::optional<QString> program(const QString& value)
{
    const QString text = unescapeExecString(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QString argument;
    qsizetype i = 0;
    if (text.at(0) == QLatin1Char('"')) {
        for (i = 1; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('"'))
                break;
            if (c == QLatin1Char('\\')) {
                if (i + 1 == text.size() || !escapedInQuotes(text.at(i + 1)))
                    return std::nullopt;
                argument += text.at(++i);
                continue;
            }
            argument += c;
        }
        if (i == text.size())
            return std::nullopt; // no closing quote
        if (i + 1 < text.size() && !text.at(i + 1).isSpace())
            return std::nullopt;
    } else {
        for (; i < text.size() && !text.at(i).isSpace(); ++i) {
            if (reserved(text.at(i)))
                return std::nullopt; // a reserved character outside quotes
            argument += text.at(i);
        }
    }
    // A program path holds no field codes: "%%" is a literal percent sign, any other % is broken.
    QString program;
    for (qsizetype k = 0; k < argument.size(); ++k) {
        if (argument.at(k) != QLatin1Char('%')) {
            program += argument.at(k);
            continue;
        }
        if (k + 1 == argument.size() || argument.at(k + 1) != QLatin1Char('%'))
            return std::nullopt;
        program += QLatin1Char('%');
        ++k;
    }
    return program;
}

} // namespace DesktopEntryExec
