#pragma once

#include <QQuickImageProvider>

// Serves the agents' pictures to the views: "image://agent/<kind>" is the agent's mark (a
// template mark in white), "image://agent/<kind>/<#rrggbb>" the mark with a template tinted in
// that colour, "image://agent/<kind>/icon" the application icon. A kind without a picture gives
// an empty image, and the view draws its own mark.
class AgentImageProvider final : public QQuickImageProvider {
public:
    AgentImageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
