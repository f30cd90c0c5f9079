#include "CLI/BraskCLI.h"

#include "Support/Paths.h"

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
    writeAll(STDERR_FILENO, QStringLiteral("brask: ").toUtf8() + message.toUtf8() + '\n');
}

void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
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
        print(QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented).trimmed()));
    } else if (value.isArray()) {
        print(QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented).trimmed()));
    } else if (!value.isUndefined()) {
        const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        print(QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2)));
    }
}

} // namespace BraskCLI
