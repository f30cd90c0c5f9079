#include "Widgets/LaterTitle.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace LaterTitle {

namespace {

QString decode(const QByteArray& bytes)
{
    // A multi-byte character cut at the byte limit stays pending in the decoder instead of
    // counting as invalid UTF-8, so a long page keeps its proper title.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace

std::optional<QString> extract(const QByteArray& body)
{
    const QString text = decode(body.left(MaxBytes));
    static const QRegularExpression titleRe(QStringLiteral("<title[^>]*>([^<]{1,300})</title>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = titleRe.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    static const QRegularExpression tagRe(QStringLiteral("<[^>]+>"));
    QString title = match.captured(0);
    title.remove(tagRe);
    title.replace(QLatin1String("&amp;"), QLatin1String("&"));
    title.replace(QLatin1String("&#39;"), QLatin1String("'"));
    title.replace(QLatin1String("&quot;"), QLatin1String("\""));
    title = title.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

} // namespace LaterTitle
