#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// An interactive capture of a screen region into a PNG at a path we choose: the desktop portal's
// Screenshot request (its file moved to our path), else the first installed of gnome-screenshot,
// spectacle, maim and scrot. `done` runs once on the context's thread when the user finished or
// cancelled; the file exists only when a region was captured.
namespace RegionCapture {

struct Tool {
    QString program;
    QStringList arguments;
};

// The command line of a capture tool writing to `path`; none for a tool we don't know.
std::optional<Tool> toolCommand(const QString& name, const QString& path);
// The first installed capture tool, in the order above.
std::optional<Tool> installedTool(const QString& path);

void capture(const QString& path, QObject* context, std::function<void()> done);

} // namespace RegionCapture
