#pragma once

#include "Actions/FileAction.h"

#include <QColor>
#include <QString>
#include <QStringList>

// The texts and colours of the file-action views that hold a rule, as pure functions the views
// and their tests share.
namespace FileActionText {

// "2 images + 1 PDF · 3.4 MB": audio, video, image and PDF phrases, then the total size. A single
// PDF reads its page count, so this opens the file: call it off the main thread.
QString describe(const QStringList& files, double videoDuration);

// Maximal runs of non-whitespace characters.
int wordCount(const QString& text);

// "56%" for 0.57: the quality times 100, cut to a whole number.
QString qualityText(double quality);

// "Working on a.png…", "Working on 3 files…".
QString working(const QStringList& files);

// The note when there is one, else "1 file ready", "2 files ready".
QString ready(int count, const QString& note);

// "Saves to ~/Downloads · originals untouched"; empty without files.
QString outputHint(const QStringList& files);

// The drop grid's columns for n tiles: up to four in one row, five or more in two rows with the
// first one full.
int columns(int tiles);

// The actions whose output follows the order of the files (their strip numbers and reorders).
bool ordered(FileAction::Action action);

// A named tint of the catalogue ("teal", "white", …) as the notch draws it.
QColor tintColor(const QString& name);

// The run button's text is black on the light tints (white, yellow, mint), else white.
bool darkText(const QString& tint);

} // namespace FileActionText
