#pragma once

#include <QString>

// The settings rows render their titles and subtitles as Markdown; a value from outside (a
// widget's title, a path) put into one must show as typed, never as markup or HTML (an
// `<img src=…>` in a widget title would otherwise be drawn, and fetched).
namespace MarkdownText {

// `text` with every ASCII punctuation character backslash-escaped and line breaks made spaces.
QString escaped(const QString& text);

} // namespace MarkdownText
