#pragma once

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Drags files out of the notch to other programs. The drag's own event loop runs from here, once
// the event that asked for it is over, never inside the item that asked: while a drag lasts the
// notch closes behind a pointer that left it, and a list can change under it, and the item goes
// with them. A drag run by the item itself would return into the item it was started from, gone
// or not.
class FileDrag final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit FileDrag(QObject* parent = nullptr);

    // Starts a copy drag of the files at `paths`, showing `image` under the pointer, as soon as
    // the event loop turns; nothing when the button has been let go by then, or while a drag
    // from here is still to start.
    Q_INVOKABLE void start(const QStringList& paths, const QImage& image = QImage());

private:
    bool m_pending = false;
};
