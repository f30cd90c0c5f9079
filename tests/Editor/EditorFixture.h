#pragma once

#include "Editor/EditorControls.h"
#include "Editor/ShotDocument.h"
#include "Support/Defaults.h"
#include "TestHome.h"

#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

// A document on its own settings file, so one test's saved style never reaches another.
// The save panel answered with one path, as if the user had typed it; no picture to open.
struct SaveTo final : ShotChooser {
    QString path;
    std::optional<QString> openImage() override { return std::nullopt; }
    std::optional<QString> saveFile(const QString&, const QString&, Shot::Format) override { return path; }
};

struct DocFixture {
    QTemporaryDir dir;
    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<ShotDocument> doc;

    int recordDelayMs = 300;

    explicit DocFixture(bool record = true, int delayMs = 300)
        : recordDelayMs(delayMs)
    {
        reset(record);
    }

    // A new document over the same settings, as after a restart.
    void reset(bool record = true)
    {
        doc.reset();
        if (!defaults)
            defaults = std::make_unique<Defaults>(dir.filePath(QStringLiteral("settings.json")));
        ShotDocument::Options options;
        options.recordAndSave = record;
        options.recordDelayMs = recordDelayMs;
        doc = std::make_unique<ShotDocument>(*defaults, options);
    }
};

inline QImage picture(int w, int h, QColor color = QColor(40, 120, 200))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

inline Annotation mark(Shot::Tool kind, QList<QPointF> points, double width = 5)
{
    Annotation a;
    a.kind = kind;
    a.points = std::move(points);
    a.width = width;
    return a;
}

// What a drag out of the editor carries, as the handle gets it: the export is written on the
// work pool and told once it is there. Empty when no drag starts or its export failed.
inline QString draggedUrl(EditorControls& controls)
{
    QSignalSpy ready(&controls, &EditorControls::dragFileReady);
    if (!controls.prepareDrag() || !ready.wait(60000))
        return {};
    return ready.first().first().toString();
}
