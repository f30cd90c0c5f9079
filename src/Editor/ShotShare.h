#pragma once

#include <QString>

// Hands an exported picture to the desktop: Linux has no share sheet, so the desktop portal's
// "open with" chooser is asked for the file, and where no portal answers the file is shown in
// the file manager.
namespace ShotShare {

void share(const QString& path);

} // namespace ShotShare
