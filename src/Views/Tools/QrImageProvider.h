#pragma once

#include <QQuickImageProvider>

class QuickToolsStore;

// The quick tools' QR image for the views ("image://halvane-qr/<serial>"; a new serial for each
// new code, so the view never shows a cached older one).
class QrImageProvider final : public QQuickImageProvider {
public:
    static inline const QString name = QStringLiteral("halvane-qr");

    explicit QrImageProvider(QuickToolsStore& store);
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QuickToolsStore& m_store;
};
