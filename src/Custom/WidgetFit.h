#pragma once

#include "Custom/WidgetAction.h"
#include "Custom/WidgetContent.h"
#include "Custom/WidgetLive.h"

#include <QList>
#include <QString>

// What a widget's views can show of its output. A script may print a megabyte on one line, but
// a title or a big number is one line of the open notch, and laying out the whole megabyte (the
// big number shrinks to fit, so it is laid out again and again) would hold the UI thread for
// seconds. Every text is cut here, counted in user-perceived characters, before it reaches the
// views: a cut text ends in "…". Keys, action ids and links are never cut: they go back to the
// script or to the browser, not onto the screen.
namespace WidgetFit {

// One line of text: more characters than the widest view holds at its smallest size.
inline constexpr int lineLimit = 400;
// A text that shrinks to fit its line (a big number, a tile's value) is laid out at several sizes
// in turn: more characters than its widest view holds at its smallest size, even of narrow ones.
inline constexpr int fitLimit = 160;
// An error message: the few lines its placeholder shows.
inline constexpr int messageLimit = 1000;
// The scrolling text view: what a reader scrolls through in the notch, in lines and characters.
inline constexpr int textLines = 60;
inline constexpr int textLimit = 2000;
// Tiles and rows: a dozen tiles or a handful of rows fill the tab, and each costs its layout.
inline constexpr int tileLimit = 24;
inline constexpr int rowLimit = 50;

// `text` cut to at most `limit` characters and "…". Looks only at the head of the text, so
// cutting a megabyte costs what cutting a line does.
QString cut(const QString& text, int limit);
// A text of several lines cut to at most `lines` lines and `limit` characters, then "…".
QString cutLines(const QString& text, int lines, int limit);

WidgetContent content(const WidgetContent& content);
WidgetLive live(const WidgetLive& live);
QList<WidgetAction> actions(const QList<WidgetAction>& actions);

} // namespace WidgetFit
