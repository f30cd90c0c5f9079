#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

// Which scene graph draws the app's windows on X11. Where OpenGL is a software rasteriser,
// Qt Quick's OpenGL path draws every frame of the whole window on the CPU through the full GL
// stack (LLVM included, tens of megabytes), while the software scene graph redraws only what
// changed and maps no GL at all; a real GPU driver keeps OpenGL.
namespace SceneGraphChoice {

enum class Graph { Software,
                   OpenGL };

// Mesa's software rasterisers, by the renderer string their driver gives.
bool isSoftwareRenderer(const QByteArray& renderer);

// `override` is HALVANE_SCENE_GRAPH's value ("software" or "opengl"; anything else counts as
// unset). `renderer` reads the GL renderer string (nullopt where no OpenGL answers) and is
// asked only when no override applies.
Graph choose(const QByteArray& override, const std::function<std::optional<QByteArray>()>& renderer);

// Makes the choice for this process; call before the application object exists, on the X11
// platform only. With the software scene graph a frame asked for is drawn without Qt's idle
// delay (QT_QPA_UPDATE_IDLE_TIME 0, unless set).
void applyBeforeApplication();

} // namespace SceneGraphChoice
