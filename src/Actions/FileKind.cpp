/*
 * Sorts a path into a kind from its file name alone: of() looks the extension up in the MIME
 * database and tests the type it finds against one family after another, and the four is… helpers
 * compare its answer.
 */
#include "Actions/FileKind.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace FileKind {

namespace {

bool conforms(const QMimeType& type, const QString& family)
{
    if (type.name().startsWith(family))
        return true;
    // A type may belong to a family only through a parent, so its whole ancestry is searched too.
    const QStringList ancestors = type.allAncestors();
    for (const QString& name : ancestors)
        if (name.startsWith(family))
            return true;
    return false;
}

} // namespace

Kind of(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // The database also matches whole names such as "Makefile", so a name without an extension is
    // turned away first.
    if (QFileInfo(name).suffix().isEmpty())
        return Kind::None;
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!type.isValid() || type.isDefault())
        return Kind::None;
    if (type.inherits(QStringLiteral("application/pdf")))
        return Kind::Pdf;
    if (conforms(type, QStringLiteral("video/")))
        return Kind::Video;
    if (conforms(type, QStringLiteral("audio/")))
        return Kind::Audio;
    if (conforms(type, QStringLiteral("image/")))
        return Kind::Image;
    return Kind::None;
}

bool isImage(const QString& path) { return of(path) == Kind::Image; }
bool isPdf(const QString& path) { return of(path) == Kind::Pdf; }
bool isVideo(const QString& path) { return of(path) == Kind::Video; }
bool isAudio(const QString& path) { return of(path) == Kind::Audio; }

} // namespace FileKind
