/*
 * Chooses which offered type a copy's text is read as and turns the bytes fetched under it into a
 * string, so decode() needs the very type that textType() returned.
 */
#include "Platform/ClipboardCopy.h"

namespace {

// In order of preference: UTF-8 where it is said, then what usually holds it.
const QStringList kTextTypes{
    QStringLiteral("text/plain;charset=utf-8"),
    QStringLiteral("UTF8_STRING"),
    QStringLiteral("text/plain"),
    QStringLiteral("STRING"),
    QStringLiteral("TEXT"),
    QStringLiteral("COMPOUND_TEXT"),
};

} // namespace

QString ClipboardCopy::textType(const QStringList& formats)
{
    for (const QString& type : kTextTypes)
        if (formats.contains(type))
            return type;
    // Reached only when no listed type matches exactly: contains() is case-sensitive, so a lone
    // "text/plain;charset=UTF-8" is caught by this prefix.
    for (const QString& type : formats)
        if (type.startsWith(QLatin1String("text/plain")))
            return type;
    return {};
}

QString ClipboardCopy::hintType() { return QStringLiteral("x-kde-passwordManagerHint"); }

QString ClipboardCopy::decode(QByteArray bytes, const QString& type)
{
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    if (type == QLatin1String("STRING"))
        return QString::fromLatin1(bytes);
    return QString::fromUtf8(bytes);
}
