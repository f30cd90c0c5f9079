/*
 * Checks the table that turns symbol names into icons: which names are known, which file each
 * gets, and what is drawn from it. One test walks names(), so a new entry is checked with no
 * change here. The drawing tests count pixels of the rendered image instead of comparing pictures,
 * so artwork can change without breaking them.
 */
#include "Support/Symbols.h"
#include "TestHome.h"

#include <QFile>

class TestSymbols : public QObject {
    Q_OBJECT
private slots:
    void namesTheSystemUsesAreKnown()
    {
        for (const char* name : {"terminal", "gauge.with.dots.needle.33percent", "doc.on.clipboard", "bookmark",
                                 "checklist", "music.note", "tray", "camera.viewfinder", "wrench.and.screwdriver",
                                 "timer", "calendar", "cpu", "puzzlepiece.extension", "rectangle.topthird.inset.filled",
                                 "xmark", "key.fill", "memorychip", "cloud.sun.fill", "bitcoinsign.circle.fill"})
            QVERIFY2(Symbols::isKnown(name), name);
        QVERIFY(Symbols::names().size() > 300);
    }

    void unknownNamesGetTheGenericGlyph_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("made up") << "not.a.symbol";
        QTest::newRow("empty") << "";
        // isKnown has to turn this key down, while iconPath gives the generic glyph for it as for
        // the other unknown names.
        QTest::newRow("table's own glyph key") << "_unknown";
        QTest::newRow("case matters") << "Terminal";
    }
    void unknownNamesGetTheGenericGlyph()
    {
        QFETCH(QString, name);
        QVERIFY(!Symbols::isKnown(name));
        // An unknown name still gets a real file, the same one for each, and not the one a known
        // name such as terminal gets.
        QCOMPARE(Symbols::iconPath(name), Symbols::iconPath("not.a.symbol"));
        QVERIFY(QFile::exists(Symbols::iconPath(name)));
        QVERIFY(Symbols::iconPath(name) != Symbols::iconPath("terminal"));
    }

    // Whatever the icon's source (the theme, the icon font, our own drawings), it draws a shape
    // inside its square.
    void everyKnownNameHasABundledIcon()
    {
        for (const QString& name : Symbols::names()) {
            QVERIFY2(QFile::exists(Symbols::iconPath(name)), qPrintable(name));
            const QImage image = Symbols::render(name, QSize(24, 24), Qt::white);
            // A pixel counts when its alpha is above 40 of 255, so the faintest edges don't; the
            // comparison adds 0 or 1. More than 8 of the 576 pixels must count, which a thin shape
            // can reach and a blank drawing can't.
            int painted = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    painted += image.pixelColor(x, y).alpha() > 40;
            QVERIFY2(painted > 8, qPrintable(name));
        }
        // The path starts with a colon, as Qt resource paths do, so putting qrc before it gives
        // the URL of the same file.
        QCOMPARE(Symbols::url("terminal").toString(), "qrc" + Symbols::iconPath("terminal"));
    }

    // Symbols that a glance would confuse, though they mean different things.
    void differentMeaningsLookDifferent_data()
    {
        QTest::addColumn<QString>("one");
        QTest::addColumn<QString>("other");
        QTest::newRow("processor, memory") << "cpu"
                                           << "memorychip";
        QTest::newRow("code mark, blank page") << "chevron.left.forwardslash.chevron.right"
                                               << "doc";
        QTest::newRow("magic wand, favourite") << "wand.and.stars"
                                               << "star.fill";
        QTest::newRow("sparkles, favourite") << "sparkles"
                                             << "star.fill";
        QTest::newRow("sparkles, magic wand") << "sparkles"
                                              << "wand.and.stars";
        QTest::newRow("bitcoin, exchange") << "bitcoinsign.circle.fill"
                                           << "dollarsign.arrow.circlepath";
        QTest::newRow("money, language") << "dollarsign.circle"
                                         << "translate";
        QTest::newRow("news, document") << "newspaper.fill"
                                        << "doc.text";
        // A symbol that fell back to the generic glyph would share its path, so this row also
        // shows that puzzlepiece.extension has an icon of its own.
        QTest::newRow("generic glyph, widget") << "not.a.symbol"
                                               << "puzzlepiece.extension";
    }
    void differentMeaningsLookDifferent()
    {
        QFETCH(QString, one);
        QFETCH(QString, other);
        QVERIFY(Symbols::iconPath(one) != Symbols::iconPath(other));
    }

    void renderPaintsTheShapeInTheTint()
    {
        const QColor tint(255, 120, 0);
        const QImage image = Symbols::render("star.fill", QSize(32, 32), tint);
        QCOMPARE(image.size(), QSize(32, 32));
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Only fully opaque pixels are compared: a soft edge has partial alpha, and its
                // colour may be rounded on the way through the image.
                if (c.alpha() == 255) {
                    ++painted;
                    QCOMPARE(c.rgb(), tint.rgb());
                }
            }
        QVERIFY(painted > 50);
        // The corner lies outside a star, so it must stay clear; a plain tinted square would pass
        // the count above but not this.
        QVERIFY(image.pixelColor(0, 0).alpha() == 0);
    }
};

HALVANE_TEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
