#pragma once

#include "Support/Failure.h"

#include <QString>
#include <QStringList>

class CustomWidget;
class CustomWidgetStore;

// Changes to widget folders made on the user's behalf.
namespace WidgetEditing {

// Moves the widget folder `name` to the Trash, then its state folder state/<name> when there
// is one (a failure of that second move is ignored). Only a plain folder name inside the
// widgets folder is accepted: anything else is "No widget named NAME.".
Result<void> trash(const QString& name);

// The code editors tried, in order, by desktop id.
const QStringList& editors();

// Opens the widget folder in the first installed editor; with none, opens the entry file with
// the default application for plain text (never the file's own handler, which could run a
// script). Reports nothing.
void openInEditor(const CustomWidget& widget);

// The question asked before a removal: "Remove “Weather”?" and the folder's fate, with the
// home folder written as "~".
QString removalQuestion(const QString& title);
QString removalDetail(const QString& dir, const QString& home);

// What a removal needs of the running application: collapsing the notch, a modal question
// (true: move to the Trash) and a modal alert. The command-line tool has none.
class RemovalUi {
public:
    virtual ~RemovalUi() = default;
    virtual void collapse() = 0;
    virtual bool confirm(const QString& question, const QString& detail) = 0;
    virtual void alert(const QString& message) = 0;
};

// Asks, then trashes the widget and rescans the store; an error is shown in an alert and the
// store is left alone. Does nothing without a removal UI.
void remove(const CustomWidget& widget, CustomWidgetStore& store, RemovalUi* ui);

} // namespace WidgetEditing
