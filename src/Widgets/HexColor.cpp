#include "Widgets/HexColor.h"

namespace Color {

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Six characters: six hex digits, "+" and five, or "-" and five zeros.
std::optional<quint32> parseSix(const QString& text)
{
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    quint32 value = 0;
    for (; i < text.size(); ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + quint32(d);
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QColor> fromHex(const QString& hex)
{
    QString text = hex.trimmed();
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    // Counting UTF-16 units instead of graphemes accepts and refuses the same texts: every
    // accepted character is a single ASCII unit.
    if (text.size() == 3) {
        const QString three = text;
        text.clear();
        for (const QChar c : three)
            text += QString(2, c);
    }
    if (text.size() != 6)
        return std::nullopt;
    const auto value = parseSix(text);
    if (!value)
        return std::nullopt;
    return QColor::fromRgb(int((*value >> 16) & 0xff), int((*value >> 8) & 0xff), int(*value & 0xff));
}

} // namespace Color
