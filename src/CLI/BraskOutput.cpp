#include "CLI/BraskCLI.h"

#include "Support/Paths.h"
#include "Support/VisibleText.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace BraskCLI {

namespace {

// One write(2) where the kernel takes it all, so concurrent writers never interleave a message.
void writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= n;
    }
}

// What a terminal receives: text from outside (a title, a script's output, a file's name, an
// argument echoed back) may hold an escape sequence that recolours the terminal, retitles its
// window or turns the line around. Every message of the tool goes out through here, so each such
// character shows as its mark where it stands; line breaks and tabs keep the layout.
QByteArray terminalBytes(const QString& text) { return VisibleText::shown(text, VisibleText::Lines::kept).toUtf8(); }

// JSON for scripts keeps every character of the text: those a terminal would act on are written
// as the escapes of JSON ("\u001b", "\u202e"), which any reader turns back into the character.
QString escapedJson(const QByteArray& json)
{
    const QString text = QString::fromUtf8(json);
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const char32_t c = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        for (qsizetype k = 0; k < units; ++k) {
            const QChar unit = text.at(i + k);
            if (c != U'\n' && VisibleText::isHidden(c))
                out += QStringLiteral("\\u") + QString::number(unit.unicode(), 16).rightJustified(4, u'0');
            else
                out += unit;
        }
        i += units - 1;
    }
    return out;
}

} // namespace

QString expandTilde(const QString& path)
{
    if (path == QLatin1String("~"))
        return Paths::home();
    if (path.startsWith(QLatin1String("~/")))
        return Paths::home() + path.mid(1);
    return path;
}

void fail(const QString& message)
{
    std::fflush(stdout);
    writeAll(STDERR_FILENO, terminalBytes(QStringLiteral("brask: ") + message + u'\n'));
}

void print(const QString& text)
{
    const QByteArray bytes = terminalBytes(text + u'\n');
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void printError(const QString& text)
{
    std::fflush(stdout);
    writeAll(STDERR_FILENO, terminalBytes(text));
}

std::optional<QString> resolve(const Args& args)
{
    if (args.positional.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Which widget? Pass a name (see `brask list`) or a folder path."));
        return std::nullopt;
    }
    const QString& word = args.positional.first();
    if (word.contains(QLatin1Char('/')) || word == QLatin1String(".")) {
        const QString absolute = QDir::current().absoluteFilePath(expandTilde(word));
        return QDir::cleanPath(absolute);
    }
    return Paths::widgets() + QLatin1Char('/') + word;
}

void printJSON(const QJsonValue& value)
{
    if (value.isObject()) {
        print(escapedJson(QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented).trimmed()));
    } else if (value.isArray()) {
        print(escapedJson(QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented).trimmed()));
    } else if (!value.isUndefined()) {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        print(escapedJson(wrapped.mid(1, wrapped.size() - 2)));
    }
}

} // namespace BraskCLI
