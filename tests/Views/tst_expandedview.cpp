#include "QmlWarnings.h"
#include "OpenNotchStores.h"

namespace {

struct Stores : OpenNotchStores {
    QImage render()
    {
        OffscreenRenderer::Options options;
        options.singletons = singletons();
        options.background = Qt::black;
        const auto image = OffscreenRenderer::render(OffscreenRenderer::view("ExpandedView"), {656, 300}, options);
        if (!image) {
            qWarning() << image.error().message;
            return {};
        }
        return *image;
    }
};

QStringList keys(const QList<NotchTab>& tabs)
{
    QStringList out;
    for (const NotchTab& t : tabs)
        out << t.key();
    return out;
}

// How many columns of `row` hold something lighter than the black surface.
int litColumns(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (qGray(image.pixel(x, y)) > 90) {
                ++n;
                break;
            }
    return n;
}

} // namespace

class TestExpandedView : public QObject {
    Q_OBJECT

private slots:
    void init() { QmlWarnings::failTest(); }

    void everyTabInDefaultOrder()
    {
        Stores stores;
        const QImage image = stores.render();
        QVERIFY(!image.isNull());
        // Every built-in tab, in the registry's order (tst_notchmodel keeps that order).
        QCOMPARE(keys(stores.model.visibleTabs()), keys(NotchTab::builtIns()));
        const double header = stores.model.notchSize().height();
        // The title left of the notch, the search pill and menu right of it, nothing under the notch.
        QVERIFY(litColumns(image, QRect(8, 4, 200, int(header) - 6)) > 30);
        QVERIFY(litColumns(image, QRect(656 - 140, 4, 130, int(header) - 6)) > 30);
        QCOMPARE(litColumns(image, QRect(328 - 80, 2, 160, int(header) - 4)), 0);
        // The tab bar: the selected tab's pill with its title, then the others' icons and the plus.
        QVERIFY(litColumns(image, QRect(0, int(header) + 8, 656, 28)) > 150);
    }

    void hiddenAndOrderedTabs()
    {
        Stores stores;
        stores.model.setHiddenKey("usage", true);
        stores.model.setOrder({*NotchTab::fromKey("system"), *NotchTab::fromKey("agents")});
        stores.render();
        const QStringList shown = keys(stores.model.visibleTabs());
        QCOMPARE(shown.size(), NotchTab::builtIns().size() - 1);
        QCOMPARE(shown.mid(0, 3), (QStringList{"system", "agents", "clipboard"}));
        QVERIFY(!shown.contains("usage"));
        stores.model.setHiddenKey("usage", false);
        stores.model.setOrder({});
    }
};

HALVANE_TEST_GUI_MAIN(TestExpandedView)
#include "tst_expandedview.moc"
