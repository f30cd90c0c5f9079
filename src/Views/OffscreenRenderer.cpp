#include "Views/OffscreenRenderer.h"

#include "Notch/SymbolImageProvider.h"
#include "Support/AtomicFile.h"
#include "Views/AgentImageProvider.h"
#include "Views/ViewSingletons.h"
#include "Views/Actions/ThumbnailProvider.h"

#include <QBuffer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QTimer>

#include <cerrno>
#include <memory>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString errorsOf(const QQmlComponent& component)
{
    QStringList lines;
    for (const QQmlError& e : component.errors())
        lines << e.toString();
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QUrl OffscreenRenderer::view(const QString& name)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Halvane/") + name + QStringLiteral(".qml"));
}

Result<QImage> OffscreenRenderer::render(const QUrl& source, QSize size, const Options& options)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return fail(QStringLiteral("Rendering needs the graphical application object."));
    if (size.isEmpty())
        return fail(QStringLiteral("Rendering failed: empty size."));
    // Chosen once, before the first window of the process exists.
    static const bool software = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(software)

    // Declared in order so that the view goes first, then its window, then the engine.
    QQmlEngine engine;
    // Qt 6.4 doesn't look for modules in the resources by itself; views in subfolders import it.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
    engine.addImageProvider(QStringLiteral("agent"), new AgentImageProvider);
    engine.addImageProvider(QStringLiteral("thumb"), new ThumbnailProvider);
    engine.addImageProvider(QStringLiteral("fileicon"), new FileIconProvider);
    for (const Singleton& s : options.singletons)
        ViewSingletons::provide(engine, *s.type, s.instance);

    QQmlComponent component(&engine, source);
    if (component.isError())
        return fail(QStringLiteral("Rendering failed: ") + errorsOf(component));

    // A window driven by a render control draws into our image only, with real transparency,
    // and never reaches the window system.
    QQuickRenderControl control;
    QQuickWindow window(&control);
    window.setColor(options.background);
    window.resize(size);
    window.contentItem()->setSize(size);
    std::unique_ptr<QObject> object(component.createWithInitialProperties(options.properties));
    if (!object)
        return fail(QStringLiteral("Rendering failed: ") + errorsOf(component));
    auto* item = qobject_cast<QQuickItem*>(object.get());
    if (!item)
        return fail(QStringLiteral("Rendering failed: the view is not an item."));

    item->setParentItem(window.contentItem());
    item->setSize(size);
    // The software scene graph needs no graphics device, so the control is not initialised.
    const qreal scale = options.scale > 0 ? options.scale : 1;
    QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QQuickRenderTarget target = QQuickRenderTarget::fromPaintDevice(&image);
    target.setDevicePixelRatio(scale);
    window.setRenderTarget(target);

    // Views lay out (and make their delegates) when polished, which nothing does before the
    // frame; a delegate made only then would start loading its images too late to be drawn.
    control.polishItems();
    settle(options.settleMs);
    control.polishItems();
    control.beginFrame();
    control.sync();
    control.render();
    control.endFrame();
    return image.convertToFormat(QImage::Format_ARGB32);
}

Result<QImage> OffscreenRenderer::render(const QUrl& source, QSize size) { return render(source, size, Options{}); }

Result<void> OffscreenRenderer::writePng(const QImage& image, const QString& path)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image))
        return fail(QStringLiteral("Couldn't write %1: the picture can't be encoded.").arg(path));
    // A failed write (a full disk) leaves the file that was there as it was.
    if (!AtomicFile::replace(path, png, AtomicFile::userFileMode()))
        return fail(QStringLiteral("Couldn't write %1: %2.").arg(path, AtomicFile::reason(errno)));
    return {};
}
