#pragma once

#include "Support/AgentKind.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

// An agent's mark, taken at run time from its installed desktop application: nothing is
// shipped for it. Computed once per kind and process (a miss too); main thread only.
namespace AgentLogos {

struct Logo {
    QImage image;
    bool templateImage = false; // a mask the view tints, not drawn in its own colours
};

std::optional<Logo> logo(AgentKind kind);

// The folder an installed application keeps its resources in: its desktop file's program's
// folder + "/resources" (an Electron layout), or a bundle's "Contents/Resources". None when
// the application isn't installed.
std::optional<QString> resources(const QString& bundleId);

// Cuts the mark out of an application icon drawn on side × side pixels: the transparent or
// colourless background connected to the border goes, and the rest is cropped to a square
// 4 pixels larger than the mark. None when no mark is left.
std::optional<QImage> cutOutMark(const QImage& icon, int side);

// One file of an Electron asar archive, read as UTF-8 without reading the rest of the archive.
std::optional<QString> asarFile(const QString& archive, const QStringList& path);

// Rebuilds an SVG from the path elements of `svg` (self-closing, in a 512 × 512 frame unless
// it names its own view box); none without any path element.
std::optional<QByteArray> rebuildSvg(const QString& svg);

} // namespace AgentLogos

// An agent's full-colour application icon, from its installed desktop application.
namespace AgentIcons {

std::optional<QImage> icon(AgentKind kind);

} // namespace AgentIcons
