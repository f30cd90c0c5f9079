#pragma once

#include "Widgets/ClipItem.h"

#include <QString>
#include <QUrl>

#include <optional>

// The texts a clipboard entry shows in the Clipboard tab and in the clip-cycle overlay.
namespace ClipText {

// One line: trimmed, every remaining line break shown as " ⏎ ".
QString title(const QString& text);
// The host of a link entry, with every "www." removed; none for other kinds or a text that
// isn't a URL with a host.
std::optional<QString> linkHost(const ClipItem& item);
// The link a row may open: a link entry's web address (http or https) only.
std::optional<QUrl> openableLink(const ClipItem& item);
// "· N chars" for a text longer than 80 characters, empty otherwise.
QString characterCount(const QString& text);
// The row's help text: the first 400 characters, line breaks kept.
QString tooltip(const QString& text);
// A card's text: every line break a space.
QString cardText(const QString& text);
// The kind's symbol.
QString symbol(ClipItem::Kind kind);
// The position in a cycle ("3 of 12") and its source line ("from Firefox · 2m ago"; empty
// without an application name, age included).
QString position(int selected, int count);
QString source(const ClipItem& item, const QDateTime& now = QDateTime::currentDateTimeUtc());

// The cycle strip: the entry selected (0 without a cycle, the last entry when the cycle points
// past the end) and the window of at most seven cards kept around it.
int selected(std::optional<int> cycle, int count);
struct Window {
    int first = 0;
    int last = -1;
    bool operator==(const Window&) const = default;
};
Window window(int count, int selected);

} // namespace ClipText
