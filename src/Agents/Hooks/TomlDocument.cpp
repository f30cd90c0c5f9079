/*
 * Finds where each statement of a TOML text begins and ends, without interpreting values other
 * than strings. A scanner moves one cursor forward through the text; TomlDocument::read() drives
 * it statement by statement and cuts out keys, value texts and line numbers by the cursor's
 * offsets. stringArray() runs the same scanner over a single value's text to decode it, and
 * quoted() goes the other way, from plain text to a TOML string. A failed step ends the whole
 * read, so no partial document is returned.
 */
#include "Agents/Hooks/TomlDocument.h"

namespace {

// ASCII only, as TOML's bare keys are; QChar::isLetter() would also take accented letters. The
// null character that peek() gives at the end isn't one, so loops on this test stop there.
bool isBareKeyChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

int hexValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - '0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - 'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - 'A' + 10;
    return -1;
}

// A tab may stand in a string. A line feed counts as a control character here, which keeps a
// one-line string from running into the next line.
bool isControl(QChar c) { return (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7f; }

// A cursor over TOML text. Every reading step returns false where the text stops being TOML,
// leaving `at` where it stopped.
class TomlScanner {
public:
    explicit TomlScanner(const QString& text)
        : m_text(text)
    {
    }

    // Public because read() and stringArray() step over single characters themselves and use it as
    // an offset into the text.
    qsizetype at = 0;

    bool atEnd() const { return at >= m_text.size(); }
    // Past the end this gives a null character, which equals none of the characters tested for, so
    // looking ahead needs no bounds check.
    QChar peek(qsizetype ahead = 0) const { return at + ahead < m_text.size() ? m_text.at(at + ahead) : QChar(); }
    bool lookingAt(QStringView what) const { return QStringView(m_text).mid(at).startsWith(what); }

    void blanks()
    {
        while (peek() == u' ' || peek() == u'\t')
            ++at;
    }

    bool newline()
    {
        if (peek() == u'\n') {
            ++at;
            return true;
        }
        // Both characters of a Windows line break go together; a carriage return alone is no line
        // break.
        if (peek() == u'\r' && peek(1) == u'\n') {
            at += 2;
            return true;
        }
        return false;
    }

    void comment()
    {
        if (peek() != u'#')
            return;
        // Stops in front of the line break, which is left for newline() to take.
        while (!atEnd() && peek() != u'\n' && !(peek() == u'\r' && peek(1) == u'\n'))
            ++at;
    }

    // Blanks and an optional comment up to a line break (taken) or the end.
    bool lineEnd()
    {
        blanks();
        comment();
        // False when something else follows on the line, as the `b` in `a = 1 b`.
        return atEnd() || newline();
    }

    // Blanks, comments and line breaks, as they may stand between an array's elements.
    void gap()
    {
        do {
            blanks();
            comment();
        } while (newline());
    }

    std::optional<QStringList> key()
    {
        QStringList parts;
        for (;;) {
            // Blanks may stand around the dots: `a . "b.c"` gives {"a", "b.c"}. The cursor ends
            // behind any trailing blanks, so callers can test for `=` or `]` at once.
            blanks();
            std::optional<QString> part;
            if (peek() == u'"' || peek() == u'\'') {
                if (lookingAt(u"\"\"\"") || lookingAt(u"'''"))
                    return std::nullopt; // a key is never a multi-line string
                part = string();
            } else {
                const qsizetype start = at;
                while (isBareKeyChar(peek()))
                    ++at;
                // Without a character taken the part stays empty and the key is refused, as for
                // `a.` or a line starting with `=`.
                if (at > start)
                    part = m_text.mid(start, at - start);
            }
            if (!part)
                return std::nullopt;
            parts << *part;
            blanks();
            if (peek() != u'.')
                return parts;
            ++at;
        }
    }

    // Any value; only strings are decoded.
    bool value()
    {
        const QChar c = peek();
        if (c == u'"' || c == u'\'')
            return string().has_value();
        if (c == u'[')
            return sequence(u']', [this] { return value(); });
        if (c == u'{')
            return sequence(u'}', [this] { return keyValue(); });
        return scalar();
    }

    bool keyValue()
    {
        if (!key() || peek() != u'=')
            return false;
        ++at;
        blanks();
        return value();
    }

    std::optional<QString> string()
    {
        // The three-quote forms are tested first, since their first two quotes would otherwise
        // read as an empty string.
        if (lookingAt(u"\"\"\""))
            return multiLine(u'"');
        if (lookingAt(u"'''"))
            return multiLine(u'\'');
        const QChar quote = peek();
        ++at;
        QString out;
        while (!atEnd() && peek() != quote) {
            if (isControl(peek()))
                return std::nullopt;
            // Only double quotes know escapes; between single quotes a backslash is an ordinary
            // character.
            if (quote == u'"' && peek() == u'\\') {
                if (!escape(out))
                    return std::nullopt;
                continue;
            }
            out += peek();
            ++at;
        }
        if (atEnd())
            return std::nullopt;
        ++at;
        return out;
    }

private:
    // `[ a, b, ]` or `{ k = v, }`: elements apart by commas, a comma allowed after the last.
    template <typename Element>
    bool sequence(QChar close, Element element)
    {
        // The caller has seen the opening bracket; it is skipped here. In `[1, 2,]` the comma
        // after 2 leads back to the top, where the closing bracket ends the loop. `[,]` fails
        // because a comma starts no element.
        ++at;
        for (;;) {
            gap();
            if (peek() == close) {
                ++at;
                return true;
            }
            if (!element())
                return false;
            gap();
            if (peek() == u',')
                ++at;
            else if (peek() != close)
                return false;
        }
    }

    // A number, Boolean, date or time; a local date and a time may stand apart by one blank.
    bool scalar()
    {
        const auto take = [this] {
            // Takes a run of characters that can occur in such a value and returns its length;
            // whether they form a valid number or date isn't checked.
            const qsizetype start = at;
            while (!atEnd() && (isBareKeyChar(peek()) || peek() == u'+' || peek() == u'.' || peek() == u':'))
                ++at;
            return at - start;
        };
        const qsizetype start = at;
        if (take() == 0)
            return false;
        const QStringView token = QStringView(m_text).mid(start, at - start);
        // For `1979-05-27 07:32:00` the first run stops at the blank after ten characters, with
        // dashes at 4 and 7 and a digit next, so the time is taken too. In `1979-05-27 # note` no
        // digit follows and the value ends at the date.
        if (token.size() == 10 && token.at(4) == u'-' && token.at(7) == u'-' && peek() == u' ' && peek(1).isDigit()) {
            ++at;
            take();
        }
        return true;
    }

    bool escape(QString& out)
    {
        ++at; // the backslash
        const QChar c = peek();
        // Moved on before the switch, because codePoint() expects the cursor on the first hex
        // digit. At the end of the text the null character falls to the default case.
        ++at;
        switch (c.unicode()) {
        case 'b': out += u'\b'; return true;
        case 't': out += u'\t'; return true;
        case 'n': out += u'\n'; return true;
        case 'f': out += u'\f'; return true;
        case 'r': out += u'\r'; return true;
        case '"': out += u'"'; return true;
        case '\\': out += u'\\'; return true;
        case 'u': return codePoint(4, out);
        case 'U': return codePoint(8, out);
        default: return false;
        }
    }

    bool codePoint(int digits, QString& out)
    {
        // at() below needs a valid index, unlike peek(), so the length is checked first.
        if (at + digits > m_text.size())
            return false;
        char32_t code = 0;
        for (int i = 0; i < digits; ++i) {
            const int digit = hexValue(m_text.at(at + i));
            if (digit < 0)
                return false;
            // Eight hex digits just fill 32 bits, so this can't overflow before the range check.
            code = code * 16 + char32_t(digit);
        }
        // Surrogate halves and numbers beyond Unicode's last code point stand for no character.
        if (code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        at += digits;
        out += QString::fromUcs4(&code, 1);
        return true;
    }

    // """…""" or '''…''': a line break right after the opening is dropped, and up to two quotes
    // may stand before the closing three.
    std::optional<QString> multiLine(QChar quote)
    {
        at += 3;
        newline();
        QString out;
        for (;;) {
            if (atEnd())
                return std::nullopt;
            if (peek() == quote && peek(1) == quote && peek(2) == quote) {
                // A run of five quotes is two of content and three that close; a sixth is left
                // unread for the caller to refuse.
                qsizetype run = 3;
                while (run < 5 && peek(run) == quote)
                    ++run;
                out += QString(run - 3, quote);
                at += run;
                return out;
            }
            // Must come before the control character test, which would refuse the line feed. A
            // Windows line break is decoded as a single line feed.
            if (newline()) {
                out += u'\n';
                continue;
            }
            if (quote == u'"' && peek() == u'\\') {
                // Tried first, as escape() refuses a backslash followed by a blank or a line
                // break.
                if (lineEndingBackslash())
                    continue;
                if (!escape(out))
                    return std::nullopt;
                continue;
            }
            if (isControl(peek()))
                return std::nullopt;
            out += peek();
            ++at;
        }
    }

    // A backslash that ends its line drops the break and the blanks that follow it.
    bool lineEndingBackslash()
    {
        const qsizetype start = at;
        ++at;
        blanks();
        if (!newline()) {
            // Back to the backslash, where escape() expects the cursor.
            at = start;
            return false;
        }
        // Takes whole empty lines as well, up to the next visible character or the end.
        for (;;) {
            if (peek() == u' ' || peek() == u'\t')
                ++at;
            else if (!newline())
                return true;
        }
    }

    // A reference, so the text must outlive the scanner.
    const QString& m_text;
};

} // namespace

Result<TomlDocument> TomlDocument::read(const QString& text, const QString& path)
{
    TomlScanner scan(text);
    TomlDocument document;
    // Counts from zero by line feeds, which matches an index into the text split at them; the
    // message adds 1.
    const auto lineOf = [&](qsizetype offset) { return QStringView(text).left(offset).count(u'\n'); };
    qsizetype statement = 0;
    // Names the line where the statement begins, which for a multi-line value may lie above the
    // place where scanning stopped.
    const auto refuse = [&] {
        return fail(QStringLiteral("Couldn't read line %1 of %2 as TOML, so it wasn't changed.")
                        .arg(lineOf(statement) + 1)
                        .arg(path));
    };
    // Never set back: in TOML, keys after a header belong to a table until the text ends.
    bool inTable = false;
    while (!scan.atEnd()) {
        scan.blanks();
        statement = scan.at;
        // Empty lines and comment lines. A carriage return without a line feed gets in here too,
        // but lineEnd() then refuses it.
        if (scan.peek() == u'#' || scan.peek() == u'\n' || scan.peek() == u'\r' || scan.atEnd()) {
            if (!scan.lineEnd())
                return refuse();
            continue;
        }
        if (scan.peek() == u'[') {
            inTable = true;
            const bool arrayOfTables = scan.peek(1) == u'[';
            scan.at += arrayOfTables ? 2 : 1;
            const auto header = scan.key();
            if (!header || !scan.lookingAt(arrayOfTables ? u"]]" : u"]"))
                return refuse();
            document.m_tables.append({*header, arrayOfTables, {}});
            scan.at += arrayOfTables ? 2 : 1;
            if (!scan.lineEnd())
                return refuse();
            continue;
        }
        const auto key = scan.key();
        if (!key || scan.peek() != u'=')
            return refuse();
        ++scan.at;
        scan.blanks();
        const qsizetype valueStart = scan.at;
        if (!scan.value())
            return refuse();
        // Taken before lineEnd(), so blanks and a comment after the value aren't part of its text:
        // `a = 1 # x` keeps `1`.
        const qsizetype valueEnd = scan.at;
        if (!scan.lineEnd())
            return refuse();
        if (inTable)
            document.m_tables.last().keys.append(*key);
        else
            document.m_topLevel.append(
                {*key, text.mid(valueStart, valueEnd - valueStart), lineOf(statement), lineOf(valueEnd)});
    }
    return document;
}

std::optional<QStringList> TomlDocument::stringArray(const QString& value)
{
    TomlScanner scan(value);
    QStringList strings;
    // The text must start with the bracket itself, as an Entry's value does; a leading blank gives
    // nothing.
    if (scan.peek() != u'[')
        return std::nullopt;
    ++scan.at;
    for (;;) {
        scan.gap();
        if (scan.peek() == u']')
            break;
        // One element of another kind, even a nested array, rules out the whole value.
        if (scan.peek() != u'"' && scan.peek() != u'\'')
            return std::nullopt;
        const auto string = scan.string();
        if (!string)
            return std::nullopt;
        strings << *string;
        scan.gap();
        if (scan.peek() == u',')
            ++scan.at;
        else if (scan.peek() != u']')
            return std::nullopt;
    }
    ++scan.at;
    // Text after the closing bracket means this wasn't just an array.
    if (!scan.atEnd())
        return std::nullopt;
    return strings;
}

QString TomlDocument::quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\' + QString(c);
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out + u'"';
}
