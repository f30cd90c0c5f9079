/*
 * Looks up catalogue entries and turns a chosen one into a widget folder on disk. install picks a
 * free folder name, creates the folder, then writes the manifest and the script, stopping at the
 * first step that fails. The user's values reach both files: installedTitle may show the first
 * setting in the title, and scriptText writes the settings as quoted shell assignments ahead of
 * the script body that reads them.
 */
#include "Custom/Gallery.h"

#include "Support/AtomicFile.h"
#include "Support/Fmt.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

constexpr int TitleLength = 28;

bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink(); // a dangling link still holds the name
}

// Counts up from 2 until nothing holds the name: with weather and weather-2 present the result is
// weather-3.
QString freeFolderName(const QString& id)
{
    QString name = id;
    for (int counter = 2; taken(Paths::widgets() + QLatin1Char('/') + name); ++counter)
        name = id + QLatin1Char('-') + QString::number(counter);
    return name;
}

// A key that is present with an empty value counts as given, so the default isn't used for it.
QString valueFor(const GalleryWidget::Param& param, const QMap<QString, QString>& values)
{
    return values.contains(param.key) ? values.value(param.key) : param.value;
}

} // namespace

namespace Gallery {

// The pointer refers into the static list of all(), so the caller must not free it; an unknown id
// gives nullptr.
const GalleryWidget* find(const QString& id)
{
    for (const GalleryWidget& entry : all()) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

QStringList categories()
{
    QStringList names;
    for (const GalleryWidget& entry : all()) {
        if (!names.contains(entry.category))
            names << entry.category;
    }
    std::sort(names.begin(), names.end());
    // Added after the sort so that it stays first.
    names.prepend(QStringLiteral("All"));
    return names;
}

QString settingLine(const QString& key, const QString& value)
{
    QString escaped = value;
    // Inside single quotes the shell has no escape, so the quote is closed, an escaped one added
    // and a new one opened: O'Brien becomes 'O'\''Brien'.
    escaped.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return key + QStringLiteral("='") + escaped + QLatin1Char('\'');
}

} // namespace Gallery

QString GalleryWidget::installedTitle(const QMap<QString, QString>& values) const
{
    QString result = title;
    if (!params.isEmpty() && !values.isEmpty()) {
        // Defaults don't count here, only values passed in. CITY=London gives "Weather · London",
        // a countdown takes its event name alone, and crypto, with two settings, keeps its plain
        // title.
        const QString first = values.value(params.first().key);
        if (!first.isEmpty()) {
            if (id == QLatin1String("countdown"))
                result = first;
            else if (id == QLatin1String("weather") || params.size() == 1)
                result = title + QStringLiteral(" · ") + first;
        }
    }
    return Fmt::prefix(result, TitleLength);
}

QString GalleryWidget::scriptText(const QMap<QString, QString>& values) const
{
    QStringList lines;
    // Going through params rather than values keeps the declared order and ignores unknown keys.
    for (const Param& param : params)
        lines << Gallery::settingLine(param.key, valueFor(param, values));
    return QStringLiteral("#!/bin/zsh\n# ") + title + QStringLiteral(" from the Halvane gallery. Settings:\n")
        + lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + script;
}

Result<QString> GalleryWidget::install(const QMap<QString, QString>& values) const
{
    const QString name = freeFolderName(id);
    const QString dir = Paths::widgets() + QLatin1Char('/') + name;
    if (!Paths::makePrivateFolder(dir))
        return fail(QStringLiteral("Couldn't create the folder %1.").arg(dir));

    // QJsonObject keeps its keys sorted, so the file reads entry, icon, refresh, timeout, title.
    const QJsonObject manifest{
        {QStringLiteral("title"), installedTitle(values)},
        {QStringLiteral("icon"), symbol},
        {QStringLiteral("entry"), QStringLiteral("widget.sh")},
        {QStringLiteral("refresh"), refresh},
        {QStringLiteral("timeout"), Gallery::timeout},
    };
    if (!AtomicFile::write(dir + QStringLiteral("/widget.json"), QJsonDocument(manifest).toJson(QJsonDocument::Indented)))
        return fail(QStringLiteral("Couldn't write %1/widget.json.").arg(dir));
    if (!AtomicFile::write(dir + QStringLiteral("/widget.sh"), scriptText(values).toUtf8(), 0755))
        return fail(QStringLiteral("Couldn't write %1/widget.sh.").arg(dir));
    return name;
}
