/*
 * Turns clipboard entries into the short texts, links and symbols shown for them, and works out
 * which cards a strip shows. The functions keep no state and leave their input unchanged. Both
 * link functions go through linkUrl(), so the host shown and the address opened come from the same
 * parsed URL.
 */
#include "Widgets/ClipText.h"

#include "Support/Fmt.h"
#include "Support/Graphemes.h"

#include <algorithm>

namespace ClipText {

namespace {

// Spaces and tabs off both ends only: a link with a line break around it isn't one URL.
QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// Stricter than the kind: clipKind() trims line breaks as well, so a link followed by one is still
// of kind Link but gives no URL here. A URL without a host, such as "http:foo", gives none either.
std::optional<QUrl> linkUrl(const ClipItem& item)
{
    if (item.kind() != ClipItem::Kind::Link)
        return std::nullopt;
    const QUrl url(trimBlanks(item.text), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

} // namespace

QString title(const QString& text)
{
    QString line = text.trimmed();
    line.replace(u'\n', QStringLiteral(" \u23CE "));
    return line;
}

std::optional<QString> linkHost(const ClipItem& item)
{
    const auto url = linkUrl(item);
    if (!url)
        return std::nullopt;
    return url->host().remove(QStringLiteral("www."));
}

std::optional<QUrl> openableLink(const ClipItem& item)
{
    const auto url = linkUrl(item);
    if (!url || (url->scheme() != QLatin1String("http") && url->scheme() != QLatin1String("https")))
        return std::nullopt;
    return url;
}

QString characterCount(const QString& text)
{
    if (text.size() <= 80) // fewer code units than 81 can't make 81 characters
        return {};
    // Characters as a reader sees them can take several code units: 50 emoji of two units each
    // pass the size test above with 100, yet count as 50 and give an empty text.
    const int count = int(Graphemes::count(text));
    return count > 80 ? QStringLiteral("\u00B7 %1 chars").arg(count) : QString();
}

QString tooltip(const QString& text) { return Fmt::prefix(text, 400); }

QString cardText(const QString& text)
{
    QString line = text;
    line.replace(u'\n', u' ');
    return line;
}

QString symbol(ClipItem::Kind kind)
{
    switch (kind) {
    case ClipItem::Kind::Text:
        return QStringLiteral("text.alignleft");
    case ClipItem::Kind::Link:
        return QStringLiteral("link");
    case ClipItem::Kind::Code:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case ClipItem::Kind::Color:
        return QStringLiteral("paintpalette");
    }
    return {};
}

// `selected` counts from 0, so 2 of 12 reads "3 of 12".
QString position(int selected, int count) { return QStringLiteral("%1 of %2").arg(selected + 1).arg(count); }

QString source(const ClipItem& item, const QDateTime& now)
{
    if (!item.app)
        return {};
    return QStringLiteral("from %1 \u00B7 %2").arg(*item.app, Fmt::ago(item.date, now));
}

int selected(std::optional<int> cycle, int count)
{
    if (!cycle || count <= 0)
        return 0;
    // With 4 entries, a cycle at 9 selects 3 and a negative one selects 0.
    return std::max(0, std::min(*cycle, count - 1));
}

// Three cards are kept on either side of the selected one until an end is reached. Of 20 cards, 10
// selected gives 7 to 13, and 19 selected gives 13 to 19. With 4 cards, count - 7 is negative, so
// the window is 0 to 3. No cards give the default 0 to -1, an empty range.
Window window(int count, int selected)
{
    if (count <= 0)
        return {};
    const int first = std::max(0, std::min(count - 7, selected - 3));
    return {first, std::min(first + 6, count - 1)};
}

} // namespace ClipText
