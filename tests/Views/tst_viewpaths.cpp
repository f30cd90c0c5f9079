// Every view the app loads by path is either a file of the Halvane module or named in the table of
// views still to come; a mistyped path fails here instead of passing for a view not built yet.
#include "TestHome.h"
#include "Views/PendingViews.h"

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

// The windows the app opens by id ("settings" is SettingsWindow.qml) and the files it loads.
QList<Loaded> namedInApp()
{
    static const QRegularExpression window(QStringLiteral(R"re(showWindow\(QStringLiteral\("([a-z]+)"\)\))re"));
    // A whole path, not the suffix that makes a window's file of its id.
    static const QRegularExpression file(QStringLiteral(R"re((?<!\+ )QStringLiteral\("([A-Za-z0-9_/]+\.qml)"\))re"));
    QList<Loaded> out;
    QDirIterator it(QStringLiteral(HALVANE_FIXTURES "/../../src/App"), {QStringLiteral("*.cpp")}, QDir::Files);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString text = readAll(source);
        const QString where = QStringLiteral("App/") + QFileInfo(source).fileName();
        for (auto m = window.globalMatch(text); m.hasNext();) {
            const QString id = m.next().captured(1);
            out << Loaded{id.left(1).toUpper() + id.mid(1) + QStringLiteral("Window.qml"), where};
        }
        for (auto m = file.globalMatch(text); m.hasNext();)
            out << Loaded{m.next().captured(1), where};
    }
    return out;
}

} // namespace

class TestViewPaths : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(inModule(QStringLiteral("Open/TabHost.qml"))); }

    void everyLoadedPathIsBuiltOrPending_data()
    {
        QTest::addColumn<QString>("path");
        const QList<Loaded> views = namedInViews();
        const QList<Loaded> app = namedInApp();
        // The scans must see the tab table, the screens and the windows, or they prove nothing.
        QVERIFY(views.size() > 15);
        QVERIFY(app.size() >= 3);
        for (const Loaded& l : views + app)
            QTest::addRow("%s in %s", qPrintable(l.path), qPrintable(l.where)) << l.path;
    }

    void everyLoadedPathIsBuiltOrPending()
    {
        QFETCH(QString, path);
        QVERIFY2(inModule(path) || PendingViews::isPending(path),
                 qPrintable(path + QStringLiteral(" is neither a view of the module nor a pending view")));
    }

    // A built view still listed would stay hidden behind the placeholder.
    void noPendingViewIsBuilt()
    {
        for (const QString& path : PendingViews::paths())
            QVERIFY2(!inModule(path), qPrintable(path + QStringLiteral(" is built: take it out of PendingViews")));
    }

    // The slot stays empty, quietly, for a view to come; a path that is neither says so.
    void slotShowsBuiltViewsAndReportsUnknownOnes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("warns");
        QTest::newRow("built") << QStringLiteral("Open/EmptyPlaceholder.qml") << true << false;
        // Once every view is built the table is empty, and there is nothing pending to show.
        if (!PendingViews::paths().isEmpty())
            QTest::newRow("pending") << PendingViews::paths().first() << false << false;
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
