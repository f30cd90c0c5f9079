#pragma once

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

class QMimeData;

// The one place that reads what the user drags over the notch: the drag's own data, never the
// clipboard. X11 drags carry file URLs or raw image data; file promises don't exist there, so a
// drag is files, an image, or neither.
namespace DragPayload {

// The types the notch's drop targets accept, in order.
const QStringList& acceptedTypes();

// The local file URLs the drag carries (web links are not files).
QList<QUrl> fileURLs(const QMimeData* drag);
// Whether the drag is a single image: one image file, or raw image data and no files.
bool holdsImage(const QMimeData* drag);
// The files the drop will deliver; "/tmp/dragged.png" stands for raw image data (never written).
QList<QUrl> previewURLs(const QMimeData* drag);
// A few words describing the files: "1 video + 2 images", "3 files".
QString summary(const QList<QUrl>& urls);

// A new folder for one drop: drops/ plus the local time "yyyyMMdd-HHmmss-SSS", in the data folder.
QString dropFolder(const QDateTime& now = QDateTime::currentDateTime());
// Turns the drop into files on disk and hands them over (empty when nothing could be made).
void receiveFiles(const QMimeData* drag, const std::function<void(QList<QUrl>)>& completion,
                  const QDateTime& now = QDateTime::currentDateTime());

} // namespace DragPayload
