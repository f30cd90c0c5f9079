// The installed app, as a user's machine gets it from `cmake --install` into a temporary DESTDIR,
// run with the checkout (and so the build tree) hidden behind an empty folder, so nothing may
// reach back into it. The Debian package is checked on its own (tst_package).

#include "InstallRun.h"
#include "TestHome.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

using namespace InstallRun;

namespace {

// The share of the icon's pixels that stand out from `background` once drawn over it.
double standsOut(const QImage& icon, const QColor& background)
{
    QImage over(icon.size(), QImage::Format_RGB32);
    over.fill(background);
    QPainter(&over).drawImage(0, 0, icon);
    const int base = qGray(background.rgb());
    int differing = 0;
    for (int y = 0; y < over.height(); ++y) {
        for (int x = 0; x < over.width(); ++x) {
            if (std::abs(qGray(over.pixel(x, y)) - base) > 60)
                ++differing;
        }
    }
    return double(differing) / (over.width() * over.height());
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_dest{QDir::tempPath() + QStringLiteral("/halvane-install-XXXXXX")};
    QString usr() const { return m_dest.path() + QStringLiteral("/usr"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dest.isValid());
        const Run install = run(QStringLiteral("cmake"),
                                {QStringLiteral("--install"), QStringLiteral(HALVANE_BUILD_DIR), QStringLiteral("--prefix"), QStringLiteral("/usr")},
                                {QStringLiteral("DESTDIR=") + m_dest.path()});
        QVERIFY2(install.status == 0, install.err.constData());
    }

    void installsEachPieceInItsPlace()
    {
        const QStringList files{
            "bin/halvane", HALVANE_PRIVATE_LIBDIR "/halvane-ui.so", "share/applications/io.halvane.Halvane.desktop",
            "share/metainfo/io.halvane.Halvane.metainfo.xml", "share/icons/hicolor/scalable/apps/io.halvane.Halvane.svg",
            "share/icons/hicolor/16x16/apps/io.halvane.Halvane.png", "share/icons/hicolor/256x256/apps/io.halvane.Halvane.png",
            "share/man/man1/brask.1.gz", "share/man/man1/halvane.1.gz", "share/doc/halvane/copyright"};
        for (const QString& file : files)
            QVERIFY2(QFileInfo::exists(usr() + QLatin1Char('/') + file), qPrintable(file));
        QCOMPARE(QFileInfo(usr() + QStringLiteral("/bin/brask")).symLinkTarget(), usr() + QStringLiteral("/bin/halvane"));
        QVERIFY(!QDir(usr() + QStringLiteral("/" HALVANE_PRIVATE_LIBDIR)).entryList({QStringLiteral("libhalvane_engine_*.so")}).isEmpty());
        // Nothing of the build tree is named in what runs.
        const Run dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), usr() + QStringLiteral("/bin/halvane"), usr() + QStringLiteral("/" HALVANE_PRIVATE_LIBDIR "/halvane-ui.so")});
        QVERIFY(!dynamic.out.contains(HALVANE_BUILD_DIR));
    }

    void installedToolRunsWithoutTheCheckout()
    {
        if (!canHideCheckout())
            QSKIP("no mount namespace here to hide the checkout in");
        const Run help = runWithoutCheckout(usr() + QStringLiteral("/bin/brask"), {QStringLiteral("help")});
        QVERIFY2(help.status == 0, help.err.constData());
        QVERIFY(help.out.startsWith("brask: build widgets for the Halvane notch app"));

        // A rendering command loads the UI module and the QML views from the installed tree.
        const QString png = m_dest.path() + QStringLiteral("/agents.png");
        const Run render = runWithoutCheckout(usr() + QStringLiteral("/bin/brask"), {QStringLiteral("_render-tab"), QStringLiteral("agents"), png});
        QVERIFY2(render.status == 0, render.err.constData());
        const QImage image(png);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 680);
    }

    // Started from the installed tree, the app leaves the system's desktop entry and icon alone (a
    // copy in the user's folders would hide them and outlive an uninstall), and the app-path its
    // brask shim reads names the installed executable, as launch at login does.
    void installedAppWritesNoEntryOfItsOwn()
    {
        if (!canHideCheckout())
            QSKIP("no mount namespace here to hide the checkout in");
        QTemporaryDir home;
        QProcess app;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        app.setProcessEnvironment(env);
        // unshare and the shell exec the app, so it keeps the process id started here.
        app.start(QStringLiteral("unshare"), withoutCheckout(usr() + QStringLiteral("/bin/halvane"), {}));
        QVERIFY(app.waitForStarted());
        const QString pidFile = home.path() + QStringLiteral("/.halvane/app.pid");
        const auto pid = [&pidFile] {
            QFile file(pidFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QTRY_COMPARE_WITH_TIMEOUT(pid(), QByteArray::number(app.processId()), 30000);
        // A stop signal is honoured at any time, even half-way through the launch: wait for the
        // launch's last file before stopping the app.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.path() + QStringLiteral("/.halvane/bin/brask")), 30000);
        ::kill(pid_t(app.processId()), SIGTERM);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitCode(), 0);

        QVERIFY(!QFile::exists(home.path() + QStringLiteral("/.local/share/applications/io.halvane.Halvane.desktop")));
        QVERIFY(!QFile::exists(home.path() + QStringLiteral("/.local/share/icons/hicolor/scalable/apps/io.halvane.Halvane.svg")));
        QFile appPath(home.path() + QStringLiteral("/.halvane/app-path"));
        QVERIFY(appPath.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(appPath.readAll()), QFileInfo(usr() + QStringLiteral("/bin/halvane")).canonicalFilePath());
        QProcess shim;
        shim.setProcessEnvironment(env);
        shim.start(QStringLiteral("unshare"), withoutCheckout(home.path() + QStringLiteral("/.halvane/bin/brask"), {QStringLiteral("version")}));
        QVERIFY(shim.waitForFinished(30000));
        QVERIFY2(shim.readAllStandardOutput().startsWith("brask (Halvane "), shim.readAllStandardError().constData());
    }

    // The manual page is made from the help, so every command the help lists is in it.
    void manualPageFollowsTheHelp()
    {
        const Run page = run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("gzip -dc \"$1\" | man --warnings -l - | col -b"), QStringLiteral("sh"), usr() + QStringLiteral("/share/man/man1/brask.1.gz")},
                             {QStringLiteral("MANWIDTH=200")});
        QCOMPARE(page.status, 0);
        QVERIFY2(page.err.isEmpty(), page.err.constData()); // groff's warnings
        const QString text = QString::fromUtf8(page.out);
        for (const char* command : {"brask new <name>", "brask secret set <NAME>", "brask later list", "brask remind", "brask skill path"})
            QVERIFY2(text.contains(QLatin1String(command)), command);
    }

    void metadataPassesItsValidators()
    {
        const Run desktop = run(QStringLiteral("desktop-file-validate"), {usr() + QStringLiteral("/share/applications/io.halvane.Halvane.desktop")});
        QVERIFY2(desktop.status == 0 && desktop.out.isEmpty(), desktop.out.constData());
        const Run metainfo = run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), usr() + QStringLiteral("/share/metainfo/io.halvane.Halvane.metainfo.xml")});
        QVERIFY2(metainfo.status == 0, metainfo.out.constData());
    }

    void iconReadsOnDarkAndLight_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 22, 32, 256})
            QTest::addRow("%dpx", size) << size;
    }

    void iconReadsOnDarkAndLight()
    {
        QFETCH(int, size);
        const QImage icon(usr() + QStringLiteral("/share/icons/hicolor/%1x%1/apps/io.halvane.Halvane.png").arg(size));
        QCOMPARE(icon.size(), QSize(size, size));
        // Outside the tile's rounded corners nothing is drawn: the drawing needs no clip path,
        // which Qt's SVG renderer (these PNGs, the window icon, the welcome page) doesn't know.
        if (size >= 22) {
            const int in = size * 10 / 128;
            for (const QPoint& corner : {QPoint(in, in), QPoint(size - 1 - in, in), QPoint(in, size - 1 - in), QPoint(size - 1 - in, size - 1 - in)})
                QVERIFY2(qAlpha(icon.pixel(corner)) < 16, qPrintable(QStringLiteral("drawn at (%1, %2)").arg(corner.x()).arg(corner.y())));
        }
        for (const QColor& background : {QColor(0x1e, 0x1e, 0x1e), QColor(0xf5, 0xf5, 0xf5)}) {
            const double share = standsOut(icon, background);
            QVERIFY2(share > 0.25, qPrintable(QStringLiteral("%1 of the icon stands out from %2").arg(share).arg(background.name())));
        }
    }
};

HALVANE_TEST_GUI_MAIN(TestInstall)
#include "tst_install.moc"
