#include "Support/VisibleText.h"

#include <QChar>

namespace VisibleText {

bool isHidden(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString shown(const QString& text, Lines lines)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        const bool layout = lines == Lines::kept && (c == U'\n' || c == U'\t');
        if (isHidden(c) && !layout)
            out += u'\u27e8' + QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, u'0') + u'\u27e9';
        else
            out.append(text.constData() + i, units);
        i += units - 1;
    }
    return out;
}

QStringList shown(const QStringList& texts, Lines lines)
{
    QStringList out;
    out.reserve(texts.size());
    for (const QString& text : texts)
        out << shown(text, lines);
    return out;
}

} // namespace VisibleText
