#pragma once

#include "Views/OffscreenRenderer.h"

#include <QSize>
#include <QString>
#include <QUrl>

// The one way the render commands write a picture of a view: drawn off-screen at scale 2 on
// black, written as PNG, "Wrote PATH" on standard output unless quiet; a failure is reported on
// standard error (and answered false) without stopping the command.
namespace BraskCLI {

bool snapshot(const QUrl& view, QSize size, OffscreenRenderer::Options options, const QString& path, bool quiet);

} // namespace BraskCLI
