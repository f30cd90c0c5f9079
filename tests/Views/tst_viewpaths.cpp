// Every view the app loads by path is a file of the Halvane module; a mistyped path fails here
// instead of when the app first asks for it.
#include "QmlWarnings.h"
#include "Notch/NotchTab.h"
#include "TestHome.h"
#include "Views/AppWindow.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(HalvanePlugin)

namespace {

const QString kModule = QStringLiteral(":/qt/qml/Halvane/");

bool inModule(const QString& path) { return QFileInfo(kModule + path).isFile(); }

QString readAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct Loaded {
    QString path; // in the module
    QString where; // the file naming it
};

// The .qml paths named in the views: one with a folder is a path in the module (what ViewSlot
// and the tab table take), a bare name or a "../" one is beside the file naming it.
QList<Loaded> namedInViews()
{
    static const QRegularExpression literal(QStringLiteral(R"re("([A-Za-z0-9_./]+\.qml)")re"));
    QList<Loaded> out;
    QDirIterator it(kModule, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = file.mid(kModule.size());
        const QString folder = QFileInfo(relative).path();
        auto matches = literal.globalMatch(readAll(file));
        while (matches.hasNext()) {
            const QString named = matches.next().captured(1);
            const bool besideIt = !named.contains(u'/') || named.startsWith(u'.');
            const QString path = besideIt ? QDir::cleanPath(folder + u'/' + named) : named;
            out << Loaded{path.startsWith(QLatin1String("./")) ? path.mid(2) : path, relative};
        }
    }
    return out;
}

// The windows the app opens (AppWindow) and the files it loads.
QList<Loaded> namedInApp()
{
    static const QRegularExpression file(QStringLiteral(R"re(QStringLiteral\("([A-Za-z0-9_/]+\.qml)"\))re"));
    QList<Loaded> out;
    for (const AppWindowView& view : kAppWindowViews)
        out << Loaded{QString::fromLatin1(view.file), QStringLiteral("Views/AppWindow.h")};
    QDirIterator it(TestPaths::fixture("/../../src/App"), {QStringLiteral("*.cpp")}, QDir::Files);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString text = readAll(source);
        const QString where = QStringLiteral("App/") + QFileInfo(source).fileName();
        for (auto m = file.globalMatch(text); m.hasNext();)
            out << Loaded{m.next().captured(1), where};
    }
    return out;
}

// The view each tab's record names.
QList<Loaded> namedInTabRecords()
{
    QList<Loaded> out;
    for (const NotchTab& tab : NotchTab::builtIns())
        out << Loaded{tab.view(), QStringLiteral("the record of tab ") + tab.key()};
    return out;
}

} // namespace

class TestViewPaths : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    void initTestCase() { QVERIFY(inModule(QStringLiteral("Open/TabHost.qml"))); }

    void everyLoadedPathIsBuilt_data()
    {
        QTest::addColumn<QString>("path");
        const QList<Loaded> views = namedInViews();
        const QList<Loaded> app = namedInApp();
        const QList<Loaded> tabs = namedInTabRecords();
        // The scans must see the tab records, the screens and the windows, or they prove nothing.
        QVERIFY(views.size() + tabs.size() > 15);
        QVERIFY(app.size() >= 3);
        QVERIFY(tabs.size() >= 12);
        for (const Loaded& l : views + app + tabs)
            QTest::addRow("%s in %s", qPrintable(l.path), qPrintable(l.where)) << l.path;
    }

    void everyLoadedPathIsBuilt()
    {
        QFETCH(QString, path);
        QVERIFY2(inModule(path), qPrintable(path + QStringLiteral(" is not a view of the module")));
    }

    // The slot shows a view of the module; a path that is none says so.
    void slotShowsBuiltViewsAndReportsUnknownOnes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("warns");
        QTest::newRow("built") << QStringLiteral("Open/EmptyPlaceholder.qml") << true << false;
        QTest::newRow("mistyped") << QStringLiteral("Open/EmptyPlacholder.qml") << false << true;
        QTest::newRow("none") << QString() << false << false;
    }

    void slotShowsBuiltViewsAndReportsUnknownOnes()
    {
        QFETCH(QString, path);
        QFETCH(bool, available);
        QFETCH(bool, warns);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Halvane\nViewSlot { width: 100; height: 40; path: \"%1\" }\n")
                              .arg(path)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/qt/qml/Halvane/Open/SlotTest.qml")));
        if (warns)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ViewSlot: .*EmptyPlacholder")));
        else
            QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        std::unique_ptr<QObject> slot(component.create());
        QVERIFY2(slot, qPrintable(component.errorString()));
        QCOMPARE(slot->property("available").toBool(), available);
    }
};

HALVANE_TEST_GUI_MAIN(TestViewPaths)
#include "tst_viewpaths.moc"
