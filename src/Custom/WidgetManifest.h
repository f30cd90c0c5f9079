#pragma once

#include "Support/Failure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The decoded widget.json of a widget folder.
struct WidgetManifest {
    std::optional<QString> id;
    QString title;
    std::optional<QString> icon;
    QString entry;
    std::optional<QString> refresh;
    std::optional<double> timeout;
    std::optional<QStringList> secrets;

    bool operator==(const WidgetManifest&) const = default;

    // Past this, widget.json is no manifest (a handful of short keys): it isn't read, which would
    // hold the app and its memory for a file of gigabytes.
    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    // Strict decoding: "title" and "entry" are required strings, every present key must hold
    // its own JSON type (null counts as absent), unknown keys are ignored. The failure carries
    // a one-sentence description of the first fault. An "entry" that would leave the widget
    // folder (absolute, or with an empty, "." or ".." segment) is refused.
    static Result<WidgetManifest> decode(const QByteArray& bytes);

    // The placeholder of a folder whose widget.json can't be decoded.
    static WidgetManifest placeholder(const QString& folderName);

    // Refresh-interval grammar: "30s", "5m", "1h", "1.5m", plain seconds; at least 2 seconds.
    // Only finite plain decimal numbers are read ("inf", "nan", hex are refused), and no more
    // than a year (8760h).
    static std::optional<double> parseInterval(const std::optional<QString>& text);
    // The same grammar without the 2-second floor: the seconds as written ("-5m" gives -300).
    static std::optional<double> statedInterval(const std::optional<QString>& text);

    // The seconds a refresh run may take: "timeout", else 10.
    double refreshTimeout() const { return timeout.value_or(10.0); }
};

namespace WidgetPaths {

// True for one plain path component: not empty, not "." or "..", no "/" and no NUL.
bool isPlainName(const QString& name);

// True for a relative path made only of plain components (it stays inside its folder).
bool isInsidePath(const QString& relative);

// Reads a plain decimal number (optional sign, digits, fraction, exponent) that is finite.
std::optional<double> parseDecimal(const QString& text);

} // namespace WidgetPaths
