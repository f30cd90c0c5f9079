#include "CLI/BraskCommands.h"

#include "CLI/DevCommands.h"
#include "CLI/EventCommands.h"
#include "CLI/LaterCommand.h"
#include "CLI/SecretCommand.h"
#include "CLI/WidgetCommands.h"

namespace BraskCLI {

namespace {

// The headings of the main help's groups.
constexpr char Widgets[] = "Widgets";
constexpr char Secrets[] = "Secrets (keyring, injected as env vars listed in \"secrets\")";
constexpr char BesideTheNotch[] = "Beside the notch, from any script";
constexpr char Later[] = "Later (park links, notes and ideas in the notch)";
constexpr char Reminders[] = "Reminders (your iCalendar reminder lists)";
constexpr char Agents[] = "Agents";

} // namespace

// To add a command: write its function in its own file of this folder, declare it in a header
// of yours, and fill in its row here, with its group and help lines when the help shows it (the
// help is made from these rows, its columns worked out). A rendering command also gets its handler
// in UiCommands.cpp. Rows without a handler answer "isn't available yet".
const QList<Command>& commands()
{
    static const QList<Command> table = {
        {{"help", "-h", "--help"}, nullptr, Needs::Nothing}, // handled by the dispatcher
        {.words = {"new"}, .run = &newWidget, .group = Widgets, .help = {{"new <name> [--title T] [--icon SF.Symbol] [--refresh 1m] [--force]"}}},
        {.words = {"validate", "check"}, .run = &validate, .group = Widgets, .help = {{.usage = "validate <name> [--json]", .description = "check manifest + output (fix every error)", .nudge = -1}}},
        {.words = {"run"}, .run = &run, .group = Widgets, .help = {{.usage = "run <name> [--json]", .description = "run once; print output and parsed view", .nudge = -1}}},
        {.words = {"preview"}, .needs = Needs::Rendering, .group = Widgets, .help = {{"preview <name> --png FILE", "render it like the notch does (look at it!)"}}},
        {.words = {"list", "ls"}, .run = &listWidgets, .group = Widgets, .help = {{"list [--json]"}}},
        {.words = {"rm", "remove"}, .run = &removeWidget, .group = Widgets, .help = {{"rm <name>", "move a widget to the Trash"}}},
        {.words = {"path"}, .run = &path, .needs = Needs::Nothing, .group = Widgets, .help = {{"path", "widgets folder"}}},
        {.words = {"secret"}, .run = &secret, .group = Secrets, .help = {{"secret set <NAME>", "prompts for the value (run it in a terminal)"}, {"secret check <NAME> | rm <NAME>"}}},
        {.words = {"push"}, .run = &push, .group = BesideTheNotch, .help = {{"push --id ID --text \"…\" [--icon SF.Symbol] [--title T] [--status ok|warning|critical|running] [--ttl 10m]"}, {"push --id ID --clear"}}},
        {.words = {"later"}, .run = &later, .group = Later, .help = {{"later add \"text, idea or https://link #tag\" [--title T] [--tag t]"}, {"later list [query] [--tag t] [--json]"}}},
        {.words = {"remind"}, .run = &remind, .group = Reminders, .help = {{"remind \"Review PR tomorrow 10am\" [--list Name]"}}},
        {.words = {"skill"}, .run = &skill, .needs = Needs::Nothing, .group = Agents, .help = {{"skill path | show | install [--agent claude|codex|opencode|all] [--dir DIR] | uninstall"}}},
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
