/*
 * Checks the gallery and the Widget Studio mostly by counting the pixels near a few known colours
 * in an off-screen picture. A shell script named claude plays the agent: writeAgent puts it in a
 * temporary directory that the profile written at the start places on PATH, and it has to be there
 * before a build starts. Each test begins with an emptied application folder, a new widget store
 * and a new builder that reaches the store through the host. The secret test needs typing and so
 * uses a live window, and the flow layout test loads a bit of QML into an engine of its own.
 */
#include "Custom/CommandRunner.h"
#include "Custom/CustomWidgetStore.h"
#include "Custom/Gallery.h"
#include "Custom/WidgetBuilder.h"
#include "Custom/WidgetSecrets.h"
#include "Notch/NotchModel.h"
#include "Support/Defaults.h"
#include "Support/Paths.h"
#include "QmlWarnings.h"
#include "TestHome.h"
#include "Usage/ViewHarness.h"
#include "Views/OffscreenRenderer.h"
#include "Views/Widgets/WidgetTabSupport.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

// The gallery and the Widget Studio drawn off screen in each of their faces, and the flow layout
// of the idea chips.
class StudioViewsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void galleryByCategory_data();
    void galleryByCategory();
    void studioPhases();
    void buildButtonNeedsAnAgent();
    void secretPromptThenRefine();
    void flowLayout_data();
    void flowLayout();

private:
    QImage render(const QString& view, const QVariantMap& properties = {});
    void writeAgent(const QByteArray& body);

    QTemporaryDir m_bin;
    NotchModel m_model{Defaults::shared()};
    CustomWidgetStore* m_store = nullptr;
    // The running app, as far as the Studio's views need it: the widgets.
    struct StoreHost final : WidgetBuilder::Host {
        // Has to point to the current store before a builder uses the host, so init sets it
        // between creating the two.
        CustomWidgetStore* widgets = nullptr;
        CustomWidgetStore* store() override { return widgets; }
    } m_host;
    WidgetBuilder* m_builder = nullptr;
};

namespace {

const QSize kSize(620, 240);

// How many pixels are close to a colour.
int near(const QImage& image, QColor colour, int tolerance = 40)
{
    // Stays 0 for a null image, which has no rows to walk.
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Each channel has to be strictly closer than the tolerance, and the pixel nearly
            // opaque. For cyan, (50, 173, 230), and a tolerance of 40, red may run from 11 to 89,
            // green from 134 to 212 and blue from 191 up.
            if (p.alpha() > 200 && qAbs(p.red() - colour.red()) < tolerance && qAbs(p.green() - colour.green()) < tolerance
                && qAbs(p.blue() - colour.blue()) < tolerance)
                ++n;
        }
    }
    return n;
}

const QColor cyan("#32ADE6");
const QColor green("#34C759");
const QColor orange("#FF9500");
const QColor purple("#AF52DE");

} // namespace

void StudioViewsTest::initTestCase()
{
    QVERIFY(m_bin.isValid());
    // A login sh reads .profile in the home directory. The temporary directory comes first in the
    // PATH set there, so the script in it wins over an installed program of the same name.
    qputenv("SHELL", "/bin/sh");
    QFile profile(TestHome::path() + "/.profile");
    QVERIFY(profile.open(QIODevice::WriteOnly));
    profile.write("PATH=\"" + QFile::encodeName(m_bin.path()) + ":$PATH\"\nexport PATH\n");
}

void StudioViewsTest::init()
{
    QmlWarnings::failTest();
    // Emptied before the new store is created, so that it doesn't find widgets built by an earlier
    // test.
    QDir(Paths::root()).removeRecursively();
    // The builder goes before the store it reaches through the host. On the first run both are
    // null, which delete accepts; the last pair is deleted by this object as their parent.
    delete m_builder;
    delete m_store;
    m_store = new CustomWidgetStore(Defaults::shared(), {}, this);
    m_host.widgets = m_store;
    m_builder = new WidgetBuilder(Defaults::shared(), m_host, this);
}

void StudioViewsTest::writeAgent(const QByteArray& body)
{
    // The name matches the command given to the builder in WidgetBuilder::Agent. Opening for
    // writing empties the file, so a test can swap the agent's behaviour between two builds
    // without setting the agent again.
    QFile file(m_bin.path() + "/claude");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(body);
    // Closed before it is run: Linux refuses to execute a file that is still open for writing.
    file.close();
    file.setPermissions(QFile::Permissions(0x7755));
}

QImage StudioViewsTest::render(const QString& view, const QVariantMap& properties)
{
    // Needed only while the picture is drawn, so a local object is enough.
    WidgetTabSupport tabs(m_store);
    OffscreenRenderer::Options options;
    options.singletons = {m_builder, m_store, &m_model, &tabs};
    options.properties = properties;
    options.background = Qt::black;
    const auto image = OffscreenRenderer::render(OffscreenRenderer::view(view), kSize, options);
    // A failed render is logged and becomes a null image, which callers can tell by isNull().
    if (!image) {
        qWarning().noquote() << image.error().message;
        return {};
    }
    return *image;
}

void StudioViewsTest::galleryByCategory_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("weather"); // cyan symbol of the weather card
    QTest::newRow("All") << "All" << true;
    QTest::newRow("Computer") << "Computer" << false;
    QTest::newRow("Everyday") << "Everyday" << true;
}

void StudioViewsTest::galleryByCategory()
{
    QFETCH(QString, category);
    QFETCH(bool, weather);
    const QImage image = render("Gallery/GalleryView", {{"category", category}});
    QVERIFY(!image.isNull());
    // More than 10 pixels count as the symbol being there, so a few stray ones of a similar colour
    // don't. Comparing the result with the column tests both presence and absence.
    QCOMPARE(near(image, cyan) > 10, weather);
    if (category == QLatin1String("Computer"))
        QVERIFY(near(image, green) > 10); // the battery card
}

void StudioViewsTest::studioPhases()
{
    m_builder->openGallery();
    QImage image = render("Studio/WidgetStudioView");
    QVERIFY(!image.isNull());
    QVERIFY2(near(image, cyan) > 10, "the gallery shows first");

    // Build with AI: the composer, its build button in purple, no gallery.
    m_builder->setShowGallery(false);
    image = render("Studio/WidgetStudioView");
    QCOMPARE(near(image, cyan), 0);
    QVERIFY(near(image, purple, 60) > 20);

    // Running: the timeline with the user's request and the spinner.
    writeAgent("#!/bin/sh\nprintf '%s\\n' 'Reading the widget guide'\nexec sleep 60\n");
    m_builder->setAgent(WidgetBuilder::Agent{AgentKind::claude, "claude"});
    m_builder->setPrompt("a widget that shows the load average");
    // The script prints one line and then sleeps, so the build is still running when the picture
    // is taken. Its exec replaces the shell with sleep, leaving a single process to end on cancel.
    m_builder->build();
    QTRY_COMPARE(m_builder->steps().size(), 3);
    image = render("Studio/WidgetStudioView");
    QVERIFY(near(image, purple, 60) > 5);
    // No orange while running, so the orange found after the cancel can only come from the failure
    // card.
    QCOMPARE(near(image, orange), 0);

    // Stopped: the failure card in orange.
    m_builder->cancel();
    image = render("Studio/WidgetStudioView");
    QVERIFY(near(image, orange) > 20);

    // Finished: the built widget live beside the timeline.
    writeAgent("#!/bin/sh\nmkdir -p load\nprintf '{\"title\":\"Load\",\"entry\":\"run.sh\"}' > load/widget.json\n"
               "printf '#!/bin/sh\\necho 0.42\\n' > load/run.sh\nchmod +x load/run.sh\necho 'WIDGET: load'\n");
    // The agent set above still stands; only its script has changed. It creates the widget's
    // folder relative to its working directory and names that folder in its WIDGET line, and the
    // store then knows the widget by the same name.
    m_builder->setPrompt("again");
    m_builder->build();
    QTRY_COMPARE_WITH_TIMEOUT(m_builder->phase().kind, WidgetBuilder::Phase::Kind::finished, 15000);
    // A finished build isn't enough for the picture: the widget itself has to have run once, and
    // until then its content is empty.
    QTRY_VERIFY(m_store->widget("load") && m_store->widget("load")->content().kind != WidgetContent::Kind::empty);
    image = render("Studio/WidgetStudioView");
    QVERIFY(near(image, green, 50) > 5); // the "LIVE" badge
    QCOMPARE(near(image, orange), 0);
}

// With a request typed, the Build button is lit only when there is an agent to run it; without
// one it is drawn faded, at 40 %, so its purple never shows at full strength.
void StudioViewsTest::buildButtonNeedsAnAgent()
{
    m_builder->setShowGallery(false);
    m_builder->setPrompt("a widget that shows the load average");
    // Sets or removes the agent, draws the Studio and counts the purple pixels. The tolerance of
    // 25 is narrow on purpose: (175, 82, 222) at 40 % over black is about (70, 33, 89), far
    // outside it.
    const auto lit = [this](bool agent) {
        m_builder->setAgent(agent ? std::optional(WidgetBuilder::Agent{AgentKind::claude, "claude"}) : std::nullopt);
        return near(render("Studio/WidgetStudioView"), purple, 25);
    };
    const int withAgent = lit(true), without = lit(false);
    // Compares the two counts instead of asking for none without an agent, so purple elsewhere in
    // the view, the same in both pictures, cancels out.
    QVERIFY2(withAgent - without > 300, qPrintable(QStringLiteral("%1 with an agent, %2 without").arg(withAgent).arg(without)));
}

// A built widget that declares a key it has no value for ends on the key prompt in place of the
// Refine field; the key typed and saved there, the widget runs with it and the Refine field is back.
void StudioViewsTest::secretPromptThenRefine()
{
    if (qgetenv("HALVANE_KEYRING_READY") != "1")
        QSKIP("No Secret Service: run the tests through scripts/with-keyring.");
    const QByteArray key = "HALVANE_STUDIO_KEY_" + QByteArray::number(QCoreApplication::applicationPid());
    // A value left under this name would mean that nothing is missing, and the prompt would never
    // show.
    WidgetSecrets::remove(QString::fromLatin1(key));
    // The variable stands inside the single quotes of the agent's printf, so it reaches run.sh as
    // written and is expanded only when the widget runs.
    writeAgent("#!/bin/sh\nmkdir -p keyed\nprintf '{\"title\":\"Keyed\",\"entry\":\"run.sh\",\"secrets\":[\"" + key
               + "\"]}' > keyed/widget.json\nprintf '#!/bin/sh\\necho \"got $" + key
               + "\"\\n' > keyed/run.sh\nchmod +x keyed/run.sh\necho 'WIDGET: keyed'\n");
    m_builder->setAgent(WidgetBuilder::Agent{AgentKind::claude, "claude"});
    m_builder->setPrompt("a widget behind a key");
    m_builder->build();
    QTRY_COMPARE_WITH_TIMEOUT(m_builder->phase().kind, WidgetBuilder::Phase::Kind::finished, 15000);
    QTRY_COMPARE(m_builder->missingSecrets(), QStringList{QString::fromLatin1(key)});

    // Declared before the window, so that it outlives the view that uses it.
    WidgetTabSupport tabs(m_store);
    ViewHarness::stores().clear();
    ViewHarness::registerStore(m_builder);
    ViewHarness::registerStore(m_store);
    ViewHarness::registerStore(&m_model);
    ViewHarness::registerStore(&tabs);
    const auto window = ViewHarness::show(QStringLiteral("Studio/WidgetStudioView"), kSize);
    QVERIFY(window);
    QQuickItem* root = window->contentItem();
    QTRY_VERIFY(ViewHarness::item(root, QStringLiteral("secretInput")));
    QVERIFY(!ViewHarness::item(root, QStringLiteral("refineField")));
    // The preview says why it failed; in the short card nothing of it is cut through the middle:
    // what is shown lies inside the card, and the rest of a long message ends in an ellipsis.
    QTRY_VERIFY(ViewHarness::item(root, QStringLiteral("emptyDetail")));
    QQuickItem* detail = ViewHarness::item(root, QStringLiteral("emptyDetail"));
    // The detail's parent holds the parts of the message, and the parent of that one gives the
    // bounds they have to stay within.
    QQuickItem* failure = detail->parentItem()->parentItem();
    QVERIFY(failure->height() > 0);
    // Both sides are compared in scene coordinates, with half a pixel of slack at each edge for
    // fractional positions.
    const QRectF room = failure->mapRectToScene(QRectF(0, 0, failure->width(), failure->height())).adjusted(-0.5, -0.5, 0.5, 0.5);
    for (QQuickItem* part : detail->parentItem()->childItems()) {
        if (part->isVisible())
            QVERIFY2(room.contains(part->mapRectToScene(QRectF(0, 0, part->width(), part->height()))), qPrintable(part->objectName()));
    }
    // The loop passes over hidden parts, so it would also be content with a detail that had been
    // dropped altogether.
    QVERIFY(detail->isVisible());
    QVERIFY(detail->property("text").toString().contains(QString::fromLatin1(key)));
    QQuickItem* input = ViewHarness::item(root, QStringLiteral("secretInput"));
    ViewHarness::click(window.get(), input);
    // Key events go to the item with the active focus, so typing has to wait for it.
    QTRY_VERIFY(input->hasActiveFocus());
    // Inside this loop key is one character of the typed text; after it, the name means the
    // secret's name again.
    for (const char key : QByteArrayLiteral("s3cret"))
        QTest::keyClick(window.get(), key);
    QTest::keyClick(window.get(), Qt::Key_Return);

    QTRY_VERIFY_WITH_TIMEOUT(ViewHarness::item(root, QStringLiteral("refineField")), 10000);
    QVERIFY(!ViewHarness::item(root, QStringLiteral("secretPrompt")));
    QCOMPARE(CommandRunner::secret(QString::fromLatin1(key)), std::optional(QStringLiteral("s3cret")));
    // The content held the failure message until now, so this waits for a new run that has the
    // value in its environment.
    QTRY_VERIFY_WITH_TIMEOUT(m_store->widget("keyed")->content().text.contains(QStringLiteral("got s3cret")), 10000);
    WidgetSecrets::remove(QString::fromLatin1(key));
}

void StudioViewsTest::flowLayout_data()
{
    QTest::addColumn<int>("width"); // 0: unlimited
    QTest::addColumn<QList<QSize>>("children");
    QTest::addColumn<QList<QPoint>>("places");
    QTest::addColumn<QSize>("size");
    QTest::newRow("none") << 100 << QList<QSize>{} << QList<QPoint>{} << QSize(0, 0);
    // With a spacing of 10, the second child starts at 50 and ends exactly at 100, which still
    // fits. The third would start at 110, so it wraps to y = 20 + 10 = 30. The fourth is wider
    // than the line and gets one of its own at y = 30 + 5 + 10 = 45. The size is then the widest
    // line, 150, by 45 + 8 = 53.
    QTest::newRow("ends on the edge, wraps, overflows alone")
        << 100 << QList<QSize>{{40, 10}, {50, 20}, {30, 5}, {150, 8}}
        << QList<QPoint>{{0, 0}, {50, 0}, {0, 30}, {0, 45}} << QSize(150, 53);
    // Nothing wraps: the third child starts at 40 + 10 + 50 + 10 = 110 and ends at 140, and the
    // height is that of the tallest child.
    QTest::newRow("one line when the width is open")
        << 0 << QList<QSize>{{40, 10}, {50, 20}, {30, 5}} << QList<QPoint>{{0, 0}, {50, 0}, {110, 0}} << QSize(140, 20);
}

void StudioViewsTest::flowLayout()
{
    QFETCH(int, width);
    QFETCH(QList<QSize>, children);
    QFETCH(QList<QPoint>, places);
    QFETCH(QSize, size);
    QString qml = QStringLiteral("import QtQuick\nimport Halvane\nFlowLayout { spacing: 10; width: %1\n").arg(width);
    // The children have only implicit sizes, so the layout has to work from those.
    for (const QSize& child : children)
        qml += QStringLiteral("Item { implicitWidth: %1; implicitHeight: %2 }\n").arg(child.width()).arg(child.height());
    qml += "}\n";

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(qml.toUtf8(), QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    auto* flow = qobject_cast<QQuickItem*>(object.get());
    // The implicit size is compared and not the width, which the QML fixes: in the overflowing row
    // the width is 100 but the content needs 150.
    QCOMPARE(QSizeF(flow->implicitWidth(), flow->implicitHeight()).toSize(), size);
    const auto items = flow->childItems();
    // Checked before the loop, which uses the same index for both lists; the child items come in
    // the order they are declared.
    QCOMPARE(items.size(), places.size());
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(items[i]->position().toPoint(), places[i]);
}

HALVANE_TEST_GUI_MAIN(StudioViewsTest)
#include "tst_studioviews.moc"
