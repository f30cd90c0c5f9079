#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace AtomicFile {

// Reads a whole file of at most `maxBytes`; an empty optional when it can't be opened, or with
// errno EFBIG when it is larger. No more than one byte past the bound is read, whatever size the
// file claims (a pipe, a device), so a file of gigabytes costs neither the time nor the memory.
std::optional<QByteArray> read(const QString& path, qint64 maxBytes);

} // namespace AtomicFile
