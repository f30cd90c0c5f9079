#pragma once

#include "Platform/System/SystemInfo.h"

#include <QObject>
#include <QString>

// The update state. Debian software is updated by the package manager, so no updater runs here:
// no update is ever announced, and a check says where updates come from.
class UpdateController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isUpdateAvailable READ isUpdateAvailable CONSTANT)
    Q_PROPERTY(QString availableVersion READ availableVersion CONSTANT)

public:
    using QObject::QObject;
    bool isUpdateAvailable() const { return false; }
    QString availableVersion() const { return {}; }
    // What a check for updates reports.
    Q_INVOKABLE QString checkForUpdates() const { return SystemInfo::updatesSentence(); }
};
