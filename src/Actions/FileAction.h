#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The fixed catalogue of file actions: identity (the raw value), title, symbol and tint, and the
// one rule that decides which actions fit a set of files.
namespace FileAction {
Q_NAMESPACE

enum class Action {
    Edit,
    Convert,
    Resize,
    Compress,
    Ocr,
    RemoveBackground,
    MakePDF,
    Merge,
    CompressPDF,
    Extract,
    Rotate,
    ToImages,
    PdfText,
    CompressVideo,
    ToMP4,
    Gif,
    Trim,
    ExtractAudio,
    Mute,
    Frame,
    ConvertAudio,
    TrimAudio,
    Shelf,
};
Q_ENUM_NS(Action)

const QList<Action>& all();
QString raw(Action action);
std::optional<Action> fromRaw(const QString& raw);
QString title(Action action);
QString symbol(Action action);
QString tint(Action action); // a standard named colour ("blue", "teal", …)

// The actions to offer for these files, decided by their file-name extensions only.
QList<Action> offered(const QStringList& files);

} // namespace FileAction
