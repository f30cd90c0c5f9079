#include "App/ShotFileDialogs.h"

#include <QDir>
#include <QFileDialog>

std::optional<QString> ShotFileDialogs::openImage()
{
    // At home, not in the folder the app was started from.
    const QString path = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Choose a background picture"), QDir::homePath(),
                                                      QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.tiff *.tif *.webp *.bmp *.gif)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> ShotFileDialogs::saveFile(const QString& folder, const QString& name, Shot::Format format)
{
    const QString filter = format == Shot::Format::jpeg ? QStringLiteral("JPEG image (*.jpg *.jpeg)") : QStringLiteral("PNG image (*.png)");
    // The dialog asks before replacing a file.
    const QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save"), folder + QLatin1Char('/') + name, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
