#pragma once

#include "Support/Failure.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// One ready-made widget of the gallery: what the card shows, the settings the user fills in
// before adding it, and the script that becomes the widget's widget.sh.
struct GalleryWidget {
    struct Param {
        QString key; // upper-case shell variable the script reads
        QString label;
        QString placeholder;
        QString value; // default
        std::optional<QStringList> options;
        bool operator==(const Param&) const = default;
    };

    QString id;
    QString title;
    QString symbol;
    QString tint; // "#RRGGBB"
    QString blurb;
    QString category;
    QString refresh;
    QList<Param> params;
    QString script; // zsh body, written after the settings lines; no final newline

    bool operator==(const GalleryWidget&) const = default;

    // Writes a new widget folder under the widgets folder (weather, weather-2, …) holding
    // widget.json and an executable widget.sh with the settings in `values` (a missing key takes
    // its default). Returns the folder name. Nothing is rolled back on a failure.
    Result<QString> install(const QMap<QString, QString>& values) const;

    // The title written into the manifest for these values (at most 28 characters).
    QString installedTitle(const QMap<QString, QString>& values) const;

    // widget.sh's text for these values.
    QString scriptText(const QMap<QString, QString>& values) const;
};

namespace Gallery {

// The seconds an installed gallery widget's run may take.
inline constexpr double timeout = 20;

// The twelve entries in catalogue order, built once on first use.
const QList<GalleryWidget>& all();

const GalleryWidget* find(const QString& id);

// "All" and the distinct categories in ascending order.
QStringList categories();

// KEY='value' with every ' written as '\'' so the shell reads the value back unchanged.
QString settingLine(const QString& key, const QString& value);

} // namespace Gallery
