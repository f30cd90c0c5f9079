#include "CLI/WidgetCommands.h"

#include "CLI/WidgetValidator.h"

#include "Custom/WidgetEditing.h"
#include "Support/AtomicFile.h"
#include "Support/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace BraskCLI {

namespace {

QString titleFromName(const QString& name)
{
    QStringList words;
    for (QString piece : name.split(QLatin1Char('-'), Qt::SkipEmptyParts)) {
        piece[0] = piece[0].toUpper();
        words << piece;
    }
    return words.join(QLatin1Char(' '));
}

// The title on the script's comment line: a line break there would start a line of script.
QString oneLine(QString text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\n\\x{0B}\\x{0C}\\r\\x{85}\\x{2028}\\x{2029}]"));
    return text.replace(breaks, QStringLiteral(" "));
}

QByteArray placeholderScript(const QString& title, const QString& name)
{
    return QStringLiteral("#!/bin/zsh\n"
                          "# %1: a Halvane widget. Whatever this prints becomes the UI:\n"
                          "#   one line → big stat · `key: value` lines → grid · JSON → see `brask help output`\n"
                          "# Env: $BRASK_WIDGET_DIR, $BRASK_STATE_DIR (persistent), plus any declared secrets.\n"
                          "echo \"Hello from %2\"\n")
        .arg(oneLine(title), name)
        .toUtf8();
}

struct ListRow {
    QString name;
    QString title = QStringLiteral("(invalid widget.json)");
    QString refresh = QStringLiteral("1m");
    QString entry;
    QStringList secrets;
    QString path;
};

QList<ListRow> widgetRows()
{
    QStringList names = QDir(Paths::widgets()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    QList<ListRow> rows;
    for (const QString& name : std::as_const(names)) {
        const QString dir = Paths::widgets() + QLatin1Char('/') + name;
        const QString manifestPath = dir + QStringLiteral("/widget.json");
        if (!QFileInfo(manifestPath).isFile())
            continue;
        ListRow row;
        row.name = name;
        row.path = dir;
        const auto bytes = AtomicFile::read(manifestPath);
        if (const auto manifest = bytes ? WidgetManifest::decode(*bytes) : ::fail(QString())) {
            row.title = manifest->title;
            row.refresh = manifest->refresh.value_or(row.refresh);
            row.entry = manifest->entry;
            row.secrets = manifest->secrets.value_or(QStringList());
        }
        rows << row;
    }
    return rows;
}

} // namespace

int newWidget(const Args& args)
{
    if (args.positional.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask new <name>"));
        return 2;
    }
    const QString name = args.positional.first();
    static const QRegularExpression kebab(QStringLiteral("^[a-z0-9][a-z0-9-]*$"));
    if (!kebab.match(name).hasMatch()) {
        BraskCLI::fail(QStringLiteral("Use a kebab-case folder name, e.g. gitlab-mrs."));
        return 2;
    }
    const QString dir = Paths::widgets() + QLatin1Char('/') + name;
    if ((QFileInfo::exists(dir) || QFileInfo(dir).isSymLink()) && !args.flag(QStringLiteral("force"))) {
        BraskCLI::fail(dir + QStringLiteral(" already exists. Edit it, or pass --force to overwrite widget.json and run.sh."));
        return 1;
    }
    const QString title = args.option(QStringLiteral("title")).value_or(titleFromName(name));
    const QString icon = args.option(QStringLiteral("icon")).value_or(QStringLiteral("puzzlepiece.extension"));
    if (!Validator::symbolKnown(icon)) {
        BraskCLI::fail(QStringLiteral("\"%1\" isn't an SF Symbol. Try cpu, chart.bar, list.bullet, bolt, bell…").arg(icon));
        return 1;
    }
    const QString refresh = args.option(QStringLiteral("refresh")).value_or(QStringLiteral("1m"));
    if (!WidgetManifest::parseInterval(refresh)) {
        BraskCLI::fail(QStringLiteral("--refresh: use e.g. 30s, 5m, 1h"));
        return 2;
    }
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isDir()) {
        BraskCLI::fail(QStringLiteral("Couldn't create the folder %1.").arg(dir));
        return 1;
    }
    const QJsonObject manifest{{"entry", "run.sh"}, {"icon", icon}, {"refresh", refresh}, {"title", title}};
    const QByteArray json = QJsonDocument(manifest).toJson(QJsonDocument::Indented).chopped(1);
    if (!AtomicFile::write(dir + QStringLiteral("/widget.json"), json)) {
        BraskCLI::fail(QStringLiteral("Couldn't write %1/widget.json.").arg(dir));
        return 1;
    }
    if (!AtomicFile::write(dir + QStringLiteral("/run.sh"), placeholderScript(title, name), 0755)) {
        BraskCLI::fail(QStringLiteral("Couldn't write %1/run.sh.").arg(dir));
        return 1;
    }
    print(QStringLiteral("Created ") + dir);
    print(QStringLiteral("  widget.json   title \"%1\", icon %2, refresh %3").arg(title, icon, refresh));
    print(QStringLiteral("  run.sh        prints a placeholder; replace it"));
    print(QString());
    print(QStringLiteral("Next: write run.sh → brask validate %1 → brask preview %1 --png /tmp/%1.png").arg(name));
    return 0;
}

int listWidgets(const Args& args)
{
    const QList<ListRow> rows = widgetRows();
    if (args.flag(QStringLiteral("json"))) {
        QJsonArray widgets;
        for (const ListRow& row : rows)
            widgets.append(QJsonObject{{"name", row.name},       {"title", row.title}, {"refresh", row.refresh},
                                       {"entry", row.entry},     {"secrets", QJsonArray::fromStringList(row.secrets)},
                                       {"path", row.path}});
        printJSON(QJsonObject{{"widgets", widgets}});
        return 0;
    }
    if (rows.isEmpty()) {
        print(QStringLiteral("No widgets yet. Create one: brask new <name>"));
        return 0;
    }
    for (const ListRow& row : rows) {
        QString line = row.name.left(22).leftJustified(22) + QLatin1Char(' ') + row.title + QStringLiteral("  · every ") + row.refresh;
        if (!row.secrets.isEmpty())
            line += QStringLiteral("  · secrets: ") + row.secrets.join(QStringLiteral(", "));
        print(line);
    }
    return 0;
}

int removeWidget(const Args& args)
{
    if (args.positional.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask rm <name>   (moves the widget folder to the Trash)"));
        return 2;
    }
    const QString name = args.positional.first();
    if (const auto moved = WidgetEditing::trash(name); !moved) {
        BraskCLI::fail(moved.error().message);
        return 1;
    }
    print(QStringLiteral("✓ moved %1 to the Trash. Its tab disappears from the notch within a few seconds.").arg(name));
    return 0;
}

} // namespace BraskCLI
