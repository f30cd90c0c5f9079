#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The title of a web page, for links saved without one.
namespace LaterTitle {

inline constexpr qsizetype MaxBytes = 200000;
inline constexpr int TimeoutMs = 8000;

// Looks only at the first MaxBytes bytes: UTF-8, else Latin-1; the first <title> of 1 to 300
// characters, with tags removed, &amp; &#39; &quot; decoded and blanks trimmed.
std::optional<QString> extract(const QByteArray& body);

} // namespace LaterTitle
