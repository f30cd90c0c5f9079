#pragma once

#include "Actions/FileAction.h"

#include <QList>
#include <QString>
#include <QVariant>

// The options panel's one table: for each option property of FileActions its choices in screen
// order (value and label, the labels shown as written), the descriptions beside a chosen level
// or format, and the one-line notes of the actions that have no controls.
namespace FileActionOptions {

struct Choice {
    QVariant value; // as the store's property of that name holds it
    QString label;
};

// The choices of the property named `property` ("format", "rotation", …); empty for a property
// without a fixed list.
const QList<Choice>& choices(const QString& property);

// The description of `value` for "compressLevel", "videoLevel" or "audioFormat"; else empty.
QString description(const QString& property, const QVariant& value);

// The explanation an action without controls shows; empty for every other action.
QString note(FileAction::Action action);

} // namespace FileActionOptions
