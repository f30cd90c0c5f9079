#pragma once

#include "Editor/ShotDocument.h"

// The editor's file panels as the desktop's own dialogs.
class ShotFileDialogs final : public ShotChooser {
public:
    std::optional<QString> openImage() override;
    std::optional<QString> saveFile(const QString& folder, const QString& name, Shot::Format format) override;
};
