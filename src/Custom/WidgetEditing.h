#pragma once

#include "Support/Failure.h"

#include <QString>

// Changes to widget folders made on the user's behalf.
namespace WidgetEditing {

// Moves the widget folder `name` to the Trash, then its state folder state/<name> when there
// is one (a failure of that second move is ignored). Only a plain folder name inside the
// widgets folder is accepted: anything else is "No widget named NAME.".
Result<void> trash(const QString& name);

} // namespace WidgetEditing
