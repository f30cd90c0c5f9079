/*
 * Checks how a window's instance and class names are matched against a fixed list of desktop
 * entries to get an application's display name.
 */
#include "TestHome.h"

#include "Platform/Clipboard/FrontApplication.h"

using FrontApplication::Desktop;

// Which application's name a window's WM_CLASS stands for.
class FrontApplicationTest : public QObject {
    Q_OBJECT

private slots:
    void match_data()
    {
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("name");
        QTest::newRow("startup class") << "code"
                                       << "Code"
                                       << "Visual Studio Code";
        QTest::newRow("desktop id") << "firefox-esr"
                                    << "Firefox-esr"
                                    << "Firefox ESR";
        // "Terminal" equals only the last dotted part of org.gnome.Terminal, and the instance name
        // matches no entry at all, so the class alone finds it.
        QTest::newRow("last part of a dotted id") << "gnome-terminal-server"
                                                  << "Terminal"
                                                  << "Terminal (GNOME)";
        // With no matching entry the class itself serves as the name, in its own spelling:
        // "XTerm", not the instance's "xterm".
        QTest::newRow("unknown: the class") << "xterm"
                                            << "XTerm"
                                            << "XTerm";
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "";
    }
    void match()
    {
        QFETCH(QString, instance);
        QFETCH(QString, windowClass);
        QFETCH(QString, name);
        const QList<Desktop> apps{
            {"firefox-esr.desktop", "Firefox ESR", ""},
            {"org.gnome.Terminal.desktop", "Terminal (GNOME)", ""},
            {"code.desktop", "Visual Studio Code", "Code"},
        };
        // An absent result is turned into an empty string, so the table can state "no name" as
        // plain text.
        QCOMPARE(FrontApplication::match(instance, windowClass, apps).value_or(QString()), name);
    }

    void noDisplayNoName() { QVERIFY(!FrontApplication::name()); }
};

HALVANE_TEST_MAIN(FrontApplicationTest)
#include "tst_frontapplication.moc"
