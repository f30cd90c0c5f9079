// The symbols our own views draw, from the QML views and from the tables that hand symbols to
// them (the built-in tabs, the gallery, the example widgets, the file actions): each is in the
// symbol table, and two that mean different things never draw the same icon.
#include "Actions/FileAction.h"
#include "Custom/Examples.h"
#include "Custom/Gallery.h"
#include "Notch/NotchTab.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "Support/Symbols.h"
#include "TestHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// Pairs of names that are one symbol drawn two ways (filled and outlined, or two strokes of one
// picture): these may share an icon.
const QList<QSet<QString>> synonyms{
    {QStringLiteral("exclamationmark.triangle"), QStringLiteral("exclamationmark.triangle.fill")},
    {QStringLiteral("waveform"), QStringLiteral("waveform.path")},
    {QStringLiteral("equal.circle"), QStringLiteral("equal.circle.fill")},
    {QStringLiteral("checkmark.circle"), QStringLiteral("checkmark.circle.fill")},
    {QStringLiteral("pin"), QStringLiteral("pin.fill")},
};

bool synonymous(const QString& a, const QString& b)
{
    for (const QSet<QString>& set : synonyms)
        if (set.contains(a) && set.contains(b))
            return true;
    return false;
}

// The string literals of the QML views that are symbol names: a literal that is compared with
// something (`kind === "command"`) or is an object's key (`"agents": …`) isn't one.
void addQmlSymbols(QMap<QString, QStringList>& used)
{
    const QString views = TestPaths::fixtures() + QStringLiteral("/../../src/Views");
    static const QRegularExpression literal(
        QStringLiteral("(===?\\s*|!==?\\s*)?\"([^\"\\\\\\n]*)\"(\\s*===?|\\s*!==?|:)?"));
    QDirIterator it(views, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.trimmed().startsWith(QLatin1String("//")))
                continue;
            for (auto match = literal.globalMatch(line); match.hasNext();) {
                const auto m = match.next();
                if (m.captured(1).isEmpty() && m.captured(3).isEmpty() && Symbols::isKnown(m.captured(2)))
                    used[m.captured(2)] << QDir(views).relativeFilePath(path);
            }
        }
    }
}

} // namespace

class TestViewSymbols : public QObject {
    Q_OBJECT

    QMap<QString, QStringList> used; // symbol name → where it is used

private slots:
    void initTestCase()
    {
        addQmlSymbols(used);
        QVERIFY(used.size() > 20);
        for (const NotchTab& tab : NotchTab::builtIns())
            used[tab.symbol()] << QStringLiteral("tab ") + tab.key();
        used[NotchTab::custom(QStringLiteral("x")).symbol()] << QStringLiteral("custom tab");
        for (const GalleryWidget& entry : Gallery::all())
            used[entry.symbol] << QStringLiteral("gallery ") + entry.id;
        for (FileAction::Action action : FileAction::all())
            used[FileAction::symbol(action)] << QStringLiteral("file action ") + FileAction::raw(action);
        Examples::seedIfNeeded(Defaults::shared());
        const QDir widgets(Paths::widgets());
        for (const QString& name : widgets.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile manifest(widgets.filePath(name + QStringLiteral("/widget.json")));
            QVERIFY(manifest.open(QIODevice::ReadOnly));
            used[QJsonDocument::fromJson(manifest.readAll()).object().value("icon").toString()]
                << QStringLiteral("example ") + name;
        }
    }

    void everyUsedSymbolHasItsOwnIcon()
    {
        const QString generic = Symbols::iconPath(QString());
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            const QString where = it.value().join(QStringLiteral(", "));
            QVERIFY2(Symbols::isKnown(it.key()), qPrintable(it.key() + " (" + where + ")"));
            QVERIFY2(Symbols::iconPath(it.key()) != generic, qPrintable(it.key() + " draws the generic glyph"));
        }
    }

    void differentSymbolsNeverShareAnIcon()
    {
        QMap<QString, QString> byIcon; // icon → first symbol seen drawing it
        QStringList clashes;
        for (auto it = used.cbegin(); it != used.cend(); ++it) {
            const QString icon = Symbols::iconPath(it.key());
            const QString other = byIcon.value(icon);
            if (other.isEmpty())
                byIcon.insert(icon, it.key());
            else if (!synonymous(other, it.key()))
                clashes << QStringLiteral("%1 (%2) and %3 (%4) both draw %5")
                               .arg(other, used[other].join(", "), it.key(), it.value().join(", "), icon);
        }
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join('\n')));
    }
};

HALVANE_TEST_MAIN(TestViewSymbols)
#include "tst_viewsymbols.moc"
