/*
 * Dispatches a command line: the first word picks the command, the rest become its Args, and the
 * command's needs decide whether it runs directly, under a QCoreApplication or through UiModule.
 * The result is the exit code: 2 for an unknown word, 1 for a command without a handler, otherwise
 * what the chosen path returns.
 */
#include "CLI/BraskCLI.h"

#include "CLI/BraskCommands.h"
#include "CLI/UiModule.h"
#include "Support/Defaults.h"
#include "Support/Fmt.h"

#include <QCoreApplication>

namespace BraskCLI {

namespace {

constexpr int UnknownWordCharacters = 60;

int runWithCoreApp(Handler run, const Args& args)
{
    // Qt allows one application object per process, so an existing one is reused.
    if (QCoreApplication::instance())
        return run(args);
    // Qt keeps a reference to argc and to argv for the life of the application object.
    static int argc = 1;
    static char arg0[] = "brask";
    static char* argv[] = {arg0, nullptr};
    QCoreApplication app(argc, argv);
    return run(args);
}

} // namespace

void tellSettingsFailures()
{
    // Connected without a context object, so it lasts as long as the shared Defaults; an empty
    // reason is not reported.
    QObject::connect(&Defaults::shared(), &Defaults::saveFailureChanged, [] {
        if (const QString why = Defaults::shared().saveFailure(); !why.isEmpty())
            BraskCLI::fail(why);
    });
}

int notAvailable(const QString& word)
{
    BraskCLI::fail(word + QStringLiteral(" isn't available yet."));
    return 1;
}

int main(const QStringList& words)
{
    if (words.isEmpty()) {
        help(std::nullopt);
        return 0;
    }
    const QString& word = words.first();
    const Command* command = findCommand(word);
    if (!command) {
        // A pasted page of text is quoted only by its first characters.
        BraskCLI::fail(QStringLiteral("Unknown command '") + Fmt::truncated(word, UnknownWordCharacters)
                       + QStringLiteral("'. Run `brask help`."));
        return 2;
    }
    const Args args(words.mid(1));
    tellSettingsFailures();
    // Compares the command's first listed word, not the typed one, so its other words reach help
    // too.
    if (command->words.first() == QLatin1String("help")) {
        help(args.positional.isEmpty() ? std::nullopt : std::optional(args.positional.first()));
        return 0;
    }
    // Tested before the handler check, so a rendering command needs no run; UiModule gets all the
    // words, command included.
    if (command->needs == Needs::Rendering)
        return UiModule::brask(words);
    if (!command->run)
        return notAvailable(word);
    if (command->needs == Needs::CoreApp)
        return runWithCoreApp(command->run, args);
    return command->run(args);
}

} // namespace BraskCLI
