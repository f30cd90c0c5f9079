#pragma once

#include <QString>

// What a file is, judged by the type registered for its file-name extension; the contents are
// never read, so this is cheap enough for every drag-over update.
namespace FileKind {

enum class Kind { None,
                  Image,
                  Pdf,
                  Video,
                  Audio };

Kind of(const QString& path);
bool isImage(const QString& path);
bool isPdf(const QString& path);
bool isVideo(const QString& path);
bool isAudio(const QString& path);

} // namespace FileKind
