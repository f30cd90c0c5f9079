#include "App/SceneGraphChoice.h"

#include "Platform/PlatformInfo.h"

#include <QQuickWindow>

namespace SceneGraphChoice {

bool isSoftwareRenderer(const QByteArray& renderer)
{
    const QByteArray name = renderer.toLower();
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.contains(word))
            return true;
    return false;
}

Graph choose(const QByteArray& override, const std::function<std::optional<QByteArray>()>& renderer)
{
    const QByteArray forced = override.trimmed().toLower();
    if (forced == "software")
        return Graph::Software;
    if (forced == "opengl")
        return Graph::OpenGL;
    // No answer from GL means Qt Quick's OpenGL path would fail to start too.
    const std::optional<QByteArray> name = renderer();
    return !name || isSoftwareRenderer(*name) ? Graph::Software : Graph::OpenGL;
}

void applyBeforeApplication()
{
    // A backend the user set for Qt stands.
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        return;
    const Graph graph = choose(qgetenv("HALVANE_SCENE_GRAPH"), [] { return PlatformInfo::glRenderer(); });
    // The X11 platform loads its GL integration only for a window that draws with OpenGL, so
    // on the software path the driver never enters this process.
    QQuickWindow::setGraphicsApi(graph == Graph::Software ? QSGRendererInterface::Software : QSGRendererInterface::OpenGL);
    // The software render loop has no vertical sync to wait for: a frame asked for is drawn on a
    // timer of Qt's, 5 ms by default, so every step of an animation woke the app a second time
    // to draw it. With no delay the frame follows its step in the same wake. A delay the user
    // set stands.
    if (graph == Graph::Software && !qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
}

} // namespace SceneGraphChoice
