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
    const bool jpeg = format == Shot::Format::jpeg;
    QFileDialog dialog(nullptr, QStringLiteral("Save"), folder, jpeg ? QStringLiteral("JPEG image (*.jpg *.jpeg)") : QStringLiteral("PNG image (*.png)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the format's before the dialog asks about replacing
    // a file of that name.
    dialog.setDefaultSuffix(jpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
    dialog.selectFile(name);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
