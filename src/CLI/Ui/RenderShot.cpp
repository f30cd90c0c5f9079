#include "CLI/Ui/RenderShot.h"

#include "Actions/FileOps.h"
#include "CLI/Ui/Snapshot.h"
#include "Editor/EditorControls.h"
#include "Editor/SampleShot.h"
#include "Editor/ShotDocument.h"
#include "Support/AtomicFile.h"
#include "Support/Defaults.h"
#include "Views/OffscreenRenderer.h"

#include <QUrl>

#include <cerrno>
#include <cmath>

namespace BraskCLI {

int renderShot(const Args& args)
{
    if (args.positional.size() < 3) {
        BraskCLI::fail(QStringLiteral("Usage: brask _render-shot IN OUT-export OUT-window"));
        return 2;
    }
    const QString in = args.positional[0];
    const QString exportPath = args.positional[1];
    const QString windowPath = args.positional[2];

    // The render's own document starts from the user's saved style but records and saves
    // nothing, so the sample look never replaces that style.
    ShotDocument::Options options;
    options.recordAndSave = false;
    ShotDocument doc(Defaults::shared(), options);
    if (const auto image = FileOps::loadImage(in))
        doc.load(*image, QUrl::fromLocalFile(in));
    SampleShot::apply(doc, args.flag(QStringLiteral("tilt")));

    const std::optional<QByteArray> png = doc.pngData();
    if (!png) {
        BraskCLI::fail(QStringLiteral("render failed"));
        return 1;
    }
    // A failed write leaves the file that was there and ends the command.
    if (!AtomicFile::replace(exportPath, *png, AtomicFile::userFileMode())) {
        BraskCLI::fail(QStringLiteral("Couldn't write %1: %2.").arg(exportPath, AtomicFile::reason(errno)));
        return 1;
    }
    const QSizeF canvas = doc.canvasSize();
    print(QStringLiteral("Wrote %1 (%2×%3)").arg(exportPath).arg(qint64(std::lround(canvas.width()))).arg(qint64(std::lround(canvas.height()))));

    EditorControls controls(doc);
    OffscreenRenderer::Options view;
    view.singletons = {&doc, &controls};
    return snapshot(OffscreenRenderer::view(QStringLiteral("Editor/ScreenshotEditorView")), QSize(1180, 720), view,
                    windowPath, false)
        ? 0
        : 1;
}

} // namespace BraskCLI
