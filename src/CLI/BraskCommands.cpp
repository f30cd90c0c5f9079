#include "CLI/BraskCommands.h"

#include "CLI/DevCommands.h"
#include "CLI/EventCommands.h"
#include "CLI/LaterCommand.h"
#include "CLI/SecretCommand.h"
#include "CLI/WidgetCommands.h"

namespace BraskCLI {

// To add a command: write its function in its own file of this folder, declare it in a header
// of yours, and fill in its row here. A rendering command also gets its handler in
// UiCommands.cpp. Rows without a handler answer "isn't available yet".
const QList<Command>& commands()
{
    static const QList<Command> table = {
        {{"help", "-h", "--help"}, nullptr, Needs::Nothing}, // handled by the dispatcher
        {{"new"}, &newWidget},
        {{"validate", "check"}, &validate},
        {{"run"}, &run},
        {{"preview"}, nullptr, Needs::Rendering},
        {{"push"}, &push},
        {{"list", "ls"}, &listWidgets},
        {{"rm", "remove"}, &removeWidget},
        {{"secret"}, &secret},
        {{"skill"}, &skill, Needs::Nothing},
        {{"later"}, &later},
        {{"remind"}, &remind},
        {{"_render-later"}, nullptr, Needs::Rendering},
        {{"_render-tab"}, nullptr, Needs::Rendering},
        {{"_render-shot"}, nullptr, Needs::Rendering},
        {{"_test-fileops"}, nullptr, Needs::Rendering},
        {{"_test-command"}, nullptr, Needs::Rendering},
        {{"_test-calc"}, &testCalc},
        {{"_test-gallery"}, &testGallery},
        {{"_render-alert"}, nullptr, Needs::Rendering},
        {{"_render-onboarding"}, nullptr, Needs::Rendering},
        {{"_render-approval"}, nullptr, Needs::Rendering},
        {{"_render-logos"}, nullptr, Needs::Rendering},
        {{"_render-settings"}, nullptr, Needs::Rendering},
        {{"path"}, &path, Needs::Nothing},
        {{"version", "--version"}, &version, Needs::Nothing},
        {{"_man"}, &man, Needs::Nothing},
    };
    return table;
}

const Command* findCommand(const QString& word)
{
    for (const Command& command : commands()) {
        if (command.words.contains(word))
            return &command;
    }
    return nullptr;
}

} // namespace BraskCLI
