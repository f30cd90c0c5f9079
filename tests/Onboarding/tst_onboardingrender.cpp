// The welcome window's six pages drawn off-screen, and `brask _render-onboarding` end to end.

#include "CLI/RunBinary.h"
#include "Command/CommandStore.h"
#include "Notch/NotchGeometry.h"
#include "Notch/NotchModel.h"
#include "Onboarding/OnboardingSession.h"
#include "Onboarding/PermissionsModel.h"
#include "Platform/Apps/LoginItem.h"
#include "Support/Defaults.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Views/OffscreenRenderer.h"

#include <QDir>
#include <QImage>

namespace {

// A login item held in memory that starts unregistered. Only registrations are counted, as the
// switch test makes just that one change.
struct CountingLoginItem final : LoginItemPort {
    bool status = false;
    int registers = 0;
    bool enabled() const override { return status; }
    Result<void> registerItem() override
    {
        ++registers;
        status = true;
        return {};
    }
    Result<void> unregisterItem() override
    {
        status = false;
        return {};
    }
};

// Reports accessibility as available whatever the machine offers, so the permissions page doesn't
// depend on where the test runs, and enabling screenshots changes nothing.
struct AllRows final : PermissionServices {
    bool accessibilityAvailable() const override { return true; }
    void enableScreenshots() override { }
};

// Kept beside the test binary so a failing run leaves the pictures to look at.
QString outputDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/onboarding-renders");
    QDir().mkpath(dir);
    return dir;
}

// Near-white pixels above the footer: the page's headings and texts (the background alone has none).
int brightPixels(const QImage& image)
{
    int n = 0;
    // Leaves out the bottom 70 rows: of a 590-pixel-high page, rows 0 to 519 are counted, so the
    // footer's own light texts can't make an empty page pass.
    for (int y = 0; y < image.height() - 70; ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) > 200;
    return n;
}

// The tool's own lines on standard error, without what Qt itself may note there.
QStringList braskLines(const QByteArray& err)
{
    // Kept in the order they were written, so callers can compare the whole list as well as its
    // size.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(err).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("brask: ")))
            lines << line;
    return lines;
}

// Every text the visible items of the view show.
void collectTexts(QQuickItem* item, QStringList& texts)
{
    // A hidden or fully transparent item hides its children too, so the whole branch is left out.
    // Partly transparent items still count.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    // An item without a text property gives an invalid QVariant, which turns into an empty string
    // and is skipped.
    if (const QString text = item->property("text").toString(); !text.isEmpty())
        texts << text;
    // Follows the visual children rather than the QObject children, which also reaches items that
    // a Repeater created.
    for (QQuickItem* child : item->childItems())
        collectTexts(child, texts);
}

} // namespace

class TestOnboardingRender : public QObject {
    Q_OBJECT
private slots:
    void init() { QmlWarnings::failTest(); }

    void pages_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("packs");
        QTest::newRow("welcome") << 0 << QStringList{"everyday"};
        QTest::newRow("packs") << 1 << QStringList{"everyday", "developer"};
        QTest::newRow("try it") << 2 << QStringList{"everyday"};
        QTest::newRow("search") << 3 << QStringList{"everyday"};
        // All four packs are chosen because the page lists only what the picks need; with fewer,
        // some rows would never be drawn.
        QTest::newRow("permissions") << 4 << QStringList{"everyday", "creative", "work", "developer"};
        QTest::newRow("done") << 5 << QStringList{"everyday", "creative"};
    }
    void pages()
    {
        QFETCH(int, step);
        QFETCH(QStringList, packs);
        NotchModel model{Defaults::shared()};
        CommandStore command{Defaults::shared()};
        NotchGeometry geometry;
        // Declared before the session, which keeps a pointer to it, and so destroyed after it.
        AllRows rows;
        OnboardingSession session(model, Defaults::shared());
        session.setCommand(&command);
        session.setPermissions(&rows);
        OffscreenRenderer::Options options;
        // Animation is off so that the picture shows the page in its settled state, not some
        // moment of a transition.
        options.properties = {{"initialStep", step}, {"initialPacks", packs}, {"animated", false}};
        options.singletons = {&model, &command, &geometry, &session};
        const auto image
            = OffscreenRenderer::render(OffscreenRenderer::view("Onboarding/OnboardingView"), {900, 590}, options);
        // As QVERIFY2 can evaluate its message even when the check passes, error() is read only if
        // there is no image.
        QVERIFY2(image.has_value(), image ? "" : qPrintable(image.error().message));
        QCOMPARE(image->size(), QSize(900, 590));
        QVERIFY(image->save(outputDir() + QStringLiteral("/step%1.png").arg(step)));
        // The scanned area is 900 by 520, or 468,000 pixels, so 2000 is under half a percent: it
        // tells a page with text from a blank one and leaves room for other fonts.
        QVERIFY2(brightPixels(*image) > 2000, qPrintable(QString::number(brightPixels(*image))));
        // The background's near-black corner, under no page content: drawn, not left transparent.
        const QRgb corner = image->pixel(2, 587);
        // The alpha is checked before the darkness because a transparent black pixel would also
        // pass as dark.
        QCOMPARE(qAlpha(corner), 255);
        QVERIFY(qGray(corner) < 60);
    }

    // The pages speak of this system: its keys and its words, no other system's.
    void linuxTexts_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("packs");
        QTest::addColumn<bool>("hasTray");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("held"); // the app holds the notch's key; where it doesn't, no page names it
        // Every pack, so that the permissions page has its reminders and clipboard rows to show.
        const QStringList all{"everyday", "creative", "work", "developer"};
        QTest::newRow("welcome") << 0 << QStringList{"everyday"} << true
                                 << QStringList{"Files", "File   Edit   View", "9:41"} << true;
        QTest::newRow("packs") << 1 << QStringList{"everyday"} << true
                               << QStringList{"What do you use your computer for?"} << true;
        QTest::newRow("try it") << 2 << QStringList{"everyday"} << true << QStringList{"Or press Ctrl+Alt+Space"} << true;
        QTest::newRow("search") << 3 << QStringList{"everyday"} << true
                                << QStringList{"Press Ctrl+Alt+Space and type a few letters", "Try “quick”. Ctrl+K works too"} << true;
        QTest::newRow("permissions") << 4 << all << true
                                     << QStringList{
                                            "Only what your picks need. Everything stays on this computer, and you can skip any of these.",
                                            "Check off and add reminders from the notch",
                                            "Paste straight from clipboard history (Super+Shift+V)",
                                        }
                                     << true;
        QTest::newRow("done, with a tray") << 5 << QStringList{"everyday"} << true
                                           << QStringList{"Anything, anytime: press Ctrl+Alt+Space, then just type.",
                                                          "Rerun this from the tray icon."}
                                           << true;
        // Without a tray there is no icon to point at, so the hint has to name the menu in the
        // open notch instead.
        QTest::newRow("done, without a tray") << 5 << QStringList{"everyday"} << false
                                              << QStringList{"Rerun this from the open notch's … menu."} << true;
        // Another program holds the notch's key: the pages open the notch the other ways.
        QTest::newRow("try it, key held by another program") << 2 << QStringList{"everyday"} << true
                                                             << QStringList{"Move your pointer up to the notch"} << false;
        QTest::newRow("search, key held by another program") << 3 << QStringList{"everyday"} << true
                                                             << QStringList{"Open the notch and type a few letters"} << false;
        QTest::newRow("done, key held by another program")
            << 5 << QStringList{"everyday"} << true << QStringList{"Anything, anytime: open the notch, then just type."} << false;
    }

    void linuxTexts()
    {
        QFETCH(int, step);
        QFETCH(QStringList, packs);
        QFETCH(bool, hasTray);
        QFETCH(QStringList, shown);
        QFETCH(bool, held);
        NotchModel model{Defaults::shared()};
        model.setHeldKeys(held, held);
        CommandStore command{Defaults::shared()};
        NotchGeometry geometry;
        AllRows rows;
        // The null opener means this session has no notch to open, and hasTray decides which rerun
        // hint the Done page gives.
        OnboardingSession session(model, Defaults::shared(), nullptr, hasTray);
        session.setCommand(&command);
        session.setPermissions(&rows);
        // Filled in before show(), so that the view is built on this test's own objects. Each test
        // that uses the harness sets the list again.
        ViewHarness::stores() = {&model, &command, &geometry, &session};
        const auto window = ViewHarness::show("Onboarding/OnboardingView", {900, 590},
                                              {{"initialStep", step}, {"initialPacks", packs}, {"animated", false}});
        QVERIFY(window);
        QStringList texts;
        collectTexts(window->contentItem(), texts);
        // Joined so that each expected text is searched for as a part of the whole: it may be a
        // piece of a longer label. The line breaks keep two neighbouring texts from forming a
        // match together.
        const QString joined = texts.join(QLatin1Char('\n'));
        for (const QString& text : shown)
            QVERIFY2(joined.contains(text), qPrintable(text + QStringLiteral(" not in:\n") + joined));
        // With the key held elsewhere it isn't enough that the other wording appears; the shortcut
        // must not be named anywhere on the page.
        if (!held)
            QVERIFY2(!joined.contains(QStringLiteral("Ctrl+Alt+Space")), qPrintable(joined));
        // The macOS words and keys that this system replaces; the search page's file-manager hint is left out.
        for (const QString& word : {QStringLiteral("Finder"), QStringLiteral("Mac"), QStringLiteral("⌘"),
                                    QStringLiteral("System Settings"), QStringLiteral("Option+")})
            QVERIFY2(!joined.contains(word), qPrintable(word + QStringLiteral(" in:\n") + joined));
        // Only the lower-case word is ruled out on the search page; a title such as "Convert
        // image" still passes.
        if (step == 3)
            QVERIFY2(!joined.contains(QStringLiteral("convert")), qPrintable(joined));
    }

    // The Done page's launch-at-login switch: its label reads light on the dark backdrop, and a
    // tap on the label flips the switch.
    void loginSwitch()
    {
        NotchModel model{Defaults::shared()};
        CommandStore command{Defaults::shared()};
        NotchGeometry geometry;
        // Starts with status false, so the switch is off when the page opens and the click below
        // has to register.
        CountingLoginItem item;
        OnboardingSession session(model, Defaults::shared());
        session.setCommand(&command);
        session.setLoginItem(&item);
        ViewHarness::stores() = {&model, &command, &geometry, &session};
        const auto window = ViewHarness::show("Onboarding/OnboardingView", {900, 590},
                                              {{"initialStep", 5}, {"initialPacks", QStringList{"everyday"}}, {"animated", false}});
        QVERIFY(window);
        QList<QQuickItem*> labels;
        // Several items can carry this text, such as a control and the Text inside it. Asking for
        // a valid color keeps those that have a text colour to check.
        for (QQuickItem* child : window->contentItem()->findChildren<QQuickItem*>())
            if (child->isVisible() && child->property("text").toString() == QStringLiteral("Open Halvane when I log in")
                && child->property("color").isValid())
                labels << child;
        // Without this the loop below would pass with nothing to look at, and first() needs at
        // least one entry.
        QVERIFY(!labels.isEmpty());
        for (QQuickItem* label : labels)
            QVERIFY2(label->property("color").value<QColor>().lightness() > 200,
                     qPrintable(label->property("color").value<QColor>().name()));
        // The label's centre is turned into scene coordinates, which are the window's own and what
        // mouseClick() expects.
        const QPointF centre = labels.first()->mapToScene({labels.first()->width() / 2, labels.first()->height() / 2});
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        // Waits because the click may take a moment to reach the login item. Exactly 1 also rules
        // out a click that is handled twice, by the label and by the switch.
        QTRY_COMPARE(item.registers, 1);
    }

    void renderCommand()
    {
        QTemporaryDir home;
        const QString dir = home.path() + QStringLiteral("/onb");
        // The folder has to exist beforehand: the command doesn't create it, as the next test
        // shows.
        QVERIFY(QDir().mkpath(dir));
        const BinaryRun run = runBinary({"brask", "_render-onboarding", dir}, home.path());
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("rendered to %1\n").arg(dir));
        // One picture for each of the six steps, onb0.png to onb5.png.
        for (int step = 0; step <= 5; ++step) {
            const QImage page(dir + QStringLiteral("/onb%1.png").arg(step));
            // Twice the 900 by 590 of the view in each direction. A picture that wasn't written
            // loads as a null image of size 0 by 0 and fails here as well.
            QCOMPARE(page.size(), QSize(1800, 1180));
            QCOMPARE(qAlpha(page.pixel(4, 1170)), 255); // the backdrop is drawn
        }
    }

    void renderCommandIntoAMissingFolder()
    {
        QTemporaryDir home;
        const QString dir = home.path() + QStringLiteral("/nowhere");
        const BinaryRun run = runBinary({"brask", "_render-onboarding", dir}, home.path());
        // Pages that can't be written don't change the exit status or the closing line on standard
        // output; only standard error tells of them.
        QCOMPARE(run.status, 0);
        QCOMPARE(QString::fromUtf8(run.out), QStringLiteral("rendered to %1\n").arg(dir));
        // One complaint for each of the six pages: the command goes on after the first failure.
        QCOMPARE(braskLines(run.err).size(), 6);
        QVERIFY(!QFileInfo::exists(dir));
    }

    void renderCommandWithoutAFolder()
    {
        QTemporaryDir home;
        const BinaryRun run = runBinary({"brask", "_render-onboarding"}, home.path());
        // A call without its argument ends with status 2, unlike the failed writes above, and
        // leaves standard output empty.
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        // Compared as a whole list, so the usage line has to be the tool's only message.
        QCOMPARE(braskLines(run.err), QStringList{"brask: Usage: brask _render-onboarding DIR"});
    }
};

HALVANE_TEST_GUI_MAIN(TestOnboardingRender)
#include "tst_onboardingrender.moc"
