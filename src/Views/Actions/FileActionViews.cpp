/*
 * Answers the views' questions by turning plain QML values into the catalogue's types, asking the
 * action, option, range and text helpers, and turning the result back into something QML can hold.
 * Actions arrive as raw strings and pass through one lookup with a fallback, except where an
 * unknown action must give nothing. Texts that can carry file names go through VisibleText last,
 * after they are composed.
 */
#include "Views/Actions/FileActionViews.h"

#include "Actions/FileAction.h"
#include "Actions/FileActionOptions.h"
#include "Actions/FileActionText.h"
#include "Actions/FileOps.h"
#include "Actions/RangePickerFormat.h"
#include "Notch/DragPayload.h"
#include "Support/Fmt.h"
#include "Support/VisibleText.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

// An unknown raw value counts as Shelf, so title, symbol, tint and the other lookups built on this
// give an answer for any string.
FileAction::Action actionOf(const QString& raw) { return FileAction::fromRaw(raw).value_or(FileAction::Action::Shelf); }

} // namespace

FileActionViews::FileActionViews(QObject* parent)
    : QObject(parent)
{
}

QString FileActionViews::title(const QString& action) const { return FileAction::title(actionOf(action)); }
QString FileActionViews::symbol(const QString& action) const { return FileAction::symbol(actionOf(action)); }
QColor FileActionViews::tint(const QString& action) const
{
    return FileActionText::tintColor(FileAction::tint(actionOf(action)));
}
bool FileActionViews::whiteTint(const QString& action) const
{
    // Compares the resolved colours, not the action, so an action that falls back to Shelf gets
    // the same answer as Shelf.
    return tint(action) == FileActionText::tintColor(QStringLiteral("white"));
}
bool FileActionViews::darkText(const QString& action) const
{
    return FileActionText::darkText(FileAction::tint(actionOf(action)));
}
bool FileActionViews::ordered(const QString& action) const { return FileActionText::ordered(actionOf(action)); }
QString FileActionViews::note(const QString& action) const
{
    // Bypasses actionOf: an unknown action has an empty note instead of borrowing Shelf's.
    const auto a = FileAction::fromRaw(action);
    return a ? FileActionOptions::note(*a) : QString();
}
int FileActionViews::columns(int tiles) const { return FileActionText::columns(tiles); }
QStringList FileActionViews::acceptedTypes() const { return DragPayload::acceptedTypes(); }

QStringList FileActionViews::choiceLabels(const QString& property) const
{
    // Built from the same list and in the same order as choiceValues, so the label at index i
    // belongs to the value at index i. Keep both loops unfiltered, or a picked label would map to
    // another value.
    QStringList out;
    for (const auto& choice : FileActionOptions::choices(property))
        out << choice.label;
    return out;
}

QVariantList FileActionViews::choiceValues(const QString& property) const
{
    QVariantList out;
    for (const auto& choice : FileActionOptions::choices(property))
        out << choice.value;
    return out;
}

QString FileActionViews::description(const QString& property, const QVariant& value) const
{
    return FileActionOptions::description(property, value);
}
QString FileActionViews::qualityText(double quality) const { return FileActionText::qualityText(quality); }

QString FileActionViews::formatTime(double seconds) const { return RangePickerFormat::format(seconds); }

double FileActionViews::typedTime(const QString& text, double duration, double current) const
{
    const auto value = RangePickerFormat::parse(text);
    // Only a parsed time is clamped; when the text doesn't read, `current` comes back exactly as
    // passed in.
    return value ? RangePickerFormat::clampTyped(*value, duration) : current;
}

double FileActionViews::scale(double duration) const { return RangePickerFormat::scale(duration); }

QPointF FileActionViews::dragStart(double start, double end, double t, double scale, double maxSpan, bool single) const
{
    // The helper returns the whole range, since moving one handle may also move the other; QPointF
    // serves as the pair QML can read.
    const auto r = RangePickerFormat::dragStart({start, end}, t, scale, maxSpan, single);
    return {r.start, r.end};
}

QPointF FileActionViews::dragEnd(double start, double end, double t, double scale, double maxSpan) const
{
    const auto r = RangePickerFormat::dragEnd({start, end}, t, scale, maxSpan);
    return {r.start, r.end};
}

// A file's name, a folder or an action's note shown as VisibleText shows it: a name made to read
// as something else ("invoice\u202Efdp.exe") shows its hidden characters where they stand.
QString FileActionViews::fileName(const QString& path) const { return VisibleText::literal(QFileInfo(path).fileName()); }
QString FileActionViews::fileSize(const QString& path) const { return Fmt::bytes(FileOps::fileSize(path)); }
QString FileActionViews::working(const QStringList& files) const { return VisibleText::literal(FileActionText::working(files)); }
// The escaping wraps the finished sentence, so hidden characters in the note are shown too.
QString FileActionViews::ready(int count, const QString& note) const { return VisibleText::literal(FileActionText::ready(count, note)); }
QString FileActionViews::outputHint(const QStringList& files) const { return VisibleText::literal(FileActionText::outputHint(files)); }
int FileActionViews::wordCount(const QString& text) const { return FileActionText::wordCount(text); }
// fromLocalFile takes the text as a path, so a "#" or "%" in a file name stays part of the name
// instead of being read as URL syntax.
void FileActionViews::open(const QString& path) const { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
