/*
 * Stores, checks and removes named widget secrets in the login keyring, and reads a line from the
 * terminal without showing it. `secret` validates the name before it looks at the command word,
 * then hands over to `set`, `check` or `removeSecret`. `set` gets its value through `readHidden`,
 * which shares the saved terminal settings with the signal handler, so either one can put echo
 * back.
 */
#include "CLI/SecretCommand.h"

#include "Custom/CommandRunner.h"
#include "Custom/WidgetSecrets.h"
#include "Platform/Secrets/SecretStore.h"

#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace BraskCLI {

namespace {

const QString usage = QStringLiteral("Usage: brask secret set|check|rm <NAME>");

// Kept at file level because a signal handler receives nothing but the signal number. It must be
// filled before `restoreAndQuit` is installed.
termios savedTerminal;

// Ctrl+C while typing must not leave the terminal without echo.
void restoreAndQuit(int signal)
{
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    ::write(STDERR_FILENO, "\n", 1);
    ::_exit(128 + signal);
}

int set(const QString& name)
{
    // `readHidden` makes the same test, but its empty result would lead to "No value read" instead
    // of this explanation.
    if (!::isatty(STDIN_FILENO)) {
        BraskCLI::fail(QStringLiteral("Run this in a terminal: it prompts for the value so it never appears in shell history or process lists."));
        return 1;
    }
    print(QStringLiteral("Storing %1 in your login keyring (service \"%2\").").arg(name, WidgetSecrets::service()));
    // The prompt goes straight to standard error, so a buffered line on standard output could
    // otherwise appear after it.
    std::fflush(stdout);
    const auto value = readHidden(QStringLiteral("Value for %1 (hidden): ").arg(name));
    if (!value) {
        BraskCLI::fail(QStringLiteral("No value read; nothing was stored."));
        return 1;
    }
    // An empty value reads as "not set" everywhere, so storing one would only look like success.
    if (value->isEmpty()) {
        BraskCLI::fail(QStringLiteral("The value is empty; nothing was stored."));
        return 1;
    }
    const auto stored = SecretStore::store(WidgetSecrets::service(), name, *value,
                                           WidgetSecrets::service() + QLatin1Char(' ') + name);
    if (!stored) {
        BraskCLI::fail(QStringLiteral("Couldn't store %1: %2").arg(name, stored.error().message));
        return 1;
    }
    print(QStringLiteral("✓ %1 saved. Widgets that list it in \"secrets\" get it as $%1.").arg(name));
    return 0;
}

int check(const QString& name)
{
    const auto value = CommandRunner::secret(name);
    // An empty value counts as not set, in line with `set`, which refuses to store one.
    if (value && !value->isEmpty()) {
        print(QStringLiteral("✓ %1 is set").arg(name));
        return 0;
    }
    print(QStringLiteral("✗ %1 isn't set. Run: brask secret set %1").arg(name));
    return 1;
}

int removeSecret(const QString& name)
{
    // Removed whether or not its value can be read (a locked keyring, bytes that aren't text).
    const auto removed = SecretStore::remove(WidgetSecrets::service(), name);
    // A failed result means the keyring call went wrong; a result holding false, tested next,
    // means there was no such entry. Both give status 1, with different messages.
    if (!removed) {
        BraskCLI::fail(QStringLiteral("Couldn't remove %1: %2").arg(name, removed.error().message));
        return 1;
    }
    if (!*removed) {
        BraskCLI::fail(QStringLiteral("%1 isn't in the keyring.").arg(name));
        return 1;
    }
    print(QStringLiteral("✓ %1 removed").arg(name));
    return 0;
}

} // namespace

std::optional<QString> readHidden(const QString& prompt)
{
    if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &savedTerminal) != 0)
        return std::nullopt;
    termios hidden = savedTerminal;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    // With echo off, ECHONL still shows the newline, so Enter moves the cursor off the prompt's
    // line.
    hidden.c_lflag |= ECHONL;
    // Installed after the settings are saved and before echo goes off, so an interrupt at any
    // point from here finds settings to restore. The previous handlers are kept and put back at
    // the end.
    auto* previousInt = std::signal(SIGINT, restoreAndQuit);
    auto* previousTerm = std::signal(SIGTERM, restoreAndQuit);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
    // The prompt comes only once echo is off, so nothing typed after it can show.
    const QByteArray promptBytes = prompt.toUtf8();
    (void)::write(STDERR_FILENO, promptBytes.constData(), size_t(promptBytes.size()));

    QByteArray line;
    bool ended = false;
    char c = 0;
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        // A signal that interrupts the read is no end of input, so the read is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (c == '\n' || c == '\r') {
            ended = true;
            break;
        }
        line.append(c);
    }

    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedTerminal);
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    const QString value = QString::fromUtf8(line);
    line.fill('\0');
    // End of input gives none only when nothing was read: "abc" without a newline still returns
    // "abc", and Enter alone returns an empty string.
    if (!ended && value.isEmpty())
        return std::nullopt;
    return value;
}

int secret(const Args& args)
{
    const QStringList& words = args.positional;
    if (words.size() < 2) {
        BraskCLI::fail(usage);
        return 2;
    }
    const QString& command = words.at(0);
    const QString& name = words.at(1);
    // A digit can't come first: "_A1" passes, "1A" and "a1" don't.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
    if (!pattern.match(name).hasMatch()) {
        BraskCLI::fail(QStringLiteral("Secret names are UPPER_SNAKE_CASE, e.g. GITLAB_TOKEN."));
        return 2;
    }
    if (command == QLatin1String("set"))
        return set(name);
    if (command == QLatin1String("check"))
        return check(name);
    if (command == QLatin1String("rm") || command == QLatin1String("remove") || command == QLatin1String("delete"))
        return removeSecret(name);
    BraskCLI::fail(usage);
    return 2;
}

} // namespace BraskCLI
