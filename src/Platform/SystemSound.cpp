/*
 * Maps a sound name to a theme file and plays it by the first means that works. play() gives up
 * silently on an unknown name or a missing file, then tries the installed player, and starts a
 * command-line program only if that one is absent or returns false.
 */
#include "Platform/SystemSound.h"

#include "Support/Log.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace SystemSound {

namespace {
Player& player()
{
    // A function-local static is built on first use, so setPlayer() works however early it is
    // called.
    static Player installed;
    return installed;
}
} // namespace

void setPlayer(Player p) { player() = std::move(p); }

QString themeFile(const QString& name)
{
    static const QString folder = QStringLiteral("/usr/share/sounds/freedesktop/stereo/");
    if (name == QLatin1String("Tink"))
        return folder + QStringLiteral("message.oga");
    if (name == QLatin1String("Glass"))
        return folder + QStringLiteral("complete.oga");
    return {};
}

void play(const QString& name)
{
    const QString file = themeFile(name);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    if (player() && player()(file))
        return;
    // The sound server's own players decode the theme's Ogg files; the first one present plays.
    for (const char* player : {"pw-play", "paplay", "ogg123"}) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(player));
        if (program.isEmpty())
            continue;
        QStringList args{file};
        if (QLatin1String(player) == QLatin1String("ogg123"))
            args.prepend(QStringLiteral("-q"));
        // The program runs on by itself and its result is not looked at; a failed start does not
        // move on to the next player.
        QProcess::startDetached(program, args);
        return;
    }
    Log::once(QStringLiteral("sound"), QStringLiteral("no sound player is installed (pw-play, paplay or ogg123): sounds stay silent"));
}

} // namespace SystemSound
