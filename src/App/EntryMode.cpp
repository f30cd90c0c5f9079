/*
 * Sorts the argument list into a mode by exact string comparison, where the first match wins: the
 * file name of the program path, then the word after it, then the earliest hook flag. With no
 * match the default Choice stands, which is App.
 */
#include "App/EntryMode.h"

#include <QFileInfo>

namespace EntryMode {

Choice choose(const QStringList& arguments)
{
    Choice choice;
    // Started through a link named "brask" (the installed /usr/bin/brask): every argument is a
    // brask word.
    if (!arguments.isEmpty() && QFileInfo(arguments.first()).fileName() == QLatin1String("brask")) {
        choice.mode = Mode::Brask;
        choice.braskWords = arguments.mid(1);
        return choice;
    }
    if (arguments.size() >= 2 && arguments.at(1) == QLatin1String("brask")) {
        choice.mode = Mode::Brask;
        choice.braskWords = arguments.mid(2);
        return choice;
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& word = arguments.at(i);
        const bool install = word == QLatin1String("--install-hooks");
        if (!install && word != QLatin1String("--uninstall-hooks"))
            continue;
        choice.mode = Mode::HookInstall;
        choice.hooks.install = install;
        // For `app --install-hooks codex --chain`, i is 1, so the target becomes "codex"; a flag
        // that ends the list keeps the default "all".
        if (i + 1 < arguments.size())
            choice.hooks.target = arguments.at(i + 1);
        choice.hooks.chain = arguments.contains(QLatin1String("--chain"));
        return choice;
    }
    return choice;
}

} // namespace EntryMode
