#pragma once

#include <QQuickImageProvider>

// Serves "image://symbol/<name>/<#rrggbb or #aarrggbb>": a bundled symbol drawn in one colour at
// the size the view asks for, so views tint icons without shader effects.
class SymbolImageProvider final : public QQuickImageProvider {
public:
    SymbolImageProvider()
        : QQuickImageProvider(QQuickImageProvider::Image)
    {
    }
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};
