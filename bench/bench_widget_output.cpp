// A widget's output at its worst, as the tab meets it: a megabyte (the runner keeps no more)
// printed on one line, as lines of text, as JSON text, as thousands of tiles, rows or chart
// points, and a stack taller than the panel. For each: the parse, the cut to what the views can
// show (both on a worker thread in the app), and the first frame of the content view drawn with
// it on the UI thread (median of 5; goal: the frame under 16.7 ms). With --uncut the same frame
// without the cut, which is what a widget cost before.
// Run: build/bench/bench_widget_output [--uncut] [last word of a case, e.g. rows: that case, 40 times]

#include "Custom/OutputParser.h"
#include "Custom/WidgetFit.h"
#include "Notch/SymbolImageProvider.h"
#include "Views/OffscreenRenderer.h"
#include "Views/ViewSingletons.h"
#include "Views/Widgets/WidgetTabSupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr qsizetype megabyte = 1024 * 1024;

QString json(const QJsonObject& object) { return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

QString oneLine() { return QString(megabyte, QLatin1Char('8')); }

QString textLines()
{
    QString text;
    while (text.size() < megabyte)
        text += QStringLiteral("line %1 of a log the script dumped whole, with some words to wrap\n").arg(text.size());
    return text;
}

QString jsonText() { return json({{"type", "text"}, {"text", QString(megabyte - 32, QLatin1Char('x'))}}); }

QString manyTiles()
{
    QJsonArray items;
    for (int i = 0; i < 30000; ++i)
        items.append(QJsonObject{{"label", QStringLiteral("T%1").arg(i)}, {"value", i}});
    return json({{"type", "stats"}, {"items", items}});
}

QString longTiles()
{
    QJsonArray items;
    for (int i = 0; i < 100; ++i)
        items.append(QJsonObject{{"label", QStringLiteral("T%1").arg(i)}, {"value", QString(8000, QLatin1Char('8'))}});
    return json({{"type", "stats"}, {"items", items}});
}

QString manyRows()
{
    QJsonArray items;
    for (int i = 0; i < 20000; ++i)
        items.append(QJsonObject{{"title", QStringLiteral("Row %1").arg(i)}, {"trailing", "2h"}});
    return json({{"type", "list"}, {"items", items}});
}

QString manyPoints()
{
    QJsonArray values;
    for (int i = 0; i < 100000; ++i)
        values.append(i % 97);
    return json({{"type", "chart"}, {"values", values}});
}

QString tallStack()
{
    QJsonArray values;
    for (int i = 0; i < 24; ++i)
        values.append(i % 7);
    const QJsonObject stat{{"type", "stat"}, {"value", "42"}, {"label", "open"}};
    const QJsonObject stats{{"type", "stats"},
                            {"items", QJsonArray{QJsonObject{{"label", "CPU"}, {"value", "31%"}}, QJsonObject{{"label", "Memory"}, {"value", "6.1 GB"}}}}};
    const QJsonObject progress{{"type", "progress"}, {"value", 62}, {"label", "Disk"}};
    const QJsonObject chart{{"type", "chart"}, {"values", values}};
    return json({{"type", "stack"}, {"items", QJsonArray{stat, stats, progress, chart}}});
}

double ms(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

double median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The content view in a window of the open notch's content size, drawn by the software scene
// graph as the off-screen renders are.
struct Stage {
    QQmlEngine engine;
    WidgetTabSupport tabs;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* view = nullptr;

    Stage()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine.addImageProvider(QStringLiteral("symbol"), new SymbolImageProvider);
        ViewSingletons::provide(engine, &tabs);
        window = std::make_unique<QQuickWindow>();
        window->resize(640, 200);
        QQmlComponent component(&engine, OffscreenRenderer::view(QStringLiteral("Widgets/WidgetContentView")));
        view = qobject_cast<QQuickItem*>(component.create());
        if (!view) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            std::exit(1);
        }
        view->setParentItem(window->contentItem());
        view->setSize(QSizeF(640, 200));
        window->grabWindow();
    }

    // Shows `content` and draws one frame; the time it took.
    double draw(const WidgetContent& content)
    {
        view->setProperty("content", QVariant::fromValue(WidgetContent()));
        window->grabWindow();
        // The views the last content left behind go, as the app's event loop would see to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer clock;
        clock.start();
        view->setProperty("content", QVariant::fromValue(content));
        window->grabWindow();
        const double took = ms(clock);
        return took;
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bool uncut = app.arguments().contains(QStringLiteral("--uncut"));
    Stage stage;

    const std::vector<std::pair<const char*, std::function<QString()>>> outputs{
        {"small stat", [] { return QStringLiteral("42"); }},
        {"small text", [] { return QStringLiteral("a\nb c\nd: e f\n"); }},
        {"small tiles", [] { return QStringLiteral("a: 1\nb: 2\nc: 3\n"); }},
        {"small list", [] { return QStringLiteral("{\"type\":\"list\",\"items\":[{\"title\":\"a\"},{\"title\":\"b\"},{\"title\":\"c\"}]}"); }},
        {"one line of 1 MiB", oneLine},
        {"1 MiB of text lines", textLines},
        {"JSON text of 1 MiB", jsonText},
        {"30,000 stats tiles", manyTiles},
        {"100 tiles of 8,000 digits", longTiles},
        {"20,000 list rows", manyRows},
        {"100,000 chart points", manyPoints},
        {"stack taller than the panel", tallStack},
    };
    std::printf("%-30s %9s %9s %9s  (ms, median of 5; parse and cut on a worker; goal: frame < 16.7)\n", "output",
                "parse", "cut", "frame");
    const QStringList only = app.arguments().mid(1).filter(QRegularExpression(QStringLiteral("^[^-]")));
    for (const auto& [name, make] : outputs) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(name).section(QLatin1Char(' '), -1)))
            continue;
        const QString output = make();
        std::vector<double> parse, cut, frame, raw;
        for (int i = 0; i < (only.isEmpty() ? 5 : 40); ++i) {
            QElapsedTimer clock;
            clock.start();
            const WidgetContent content = OutputParser::parse(output).first;
            parse.push_back(ms(clock));
            clock.restart();
            const WidgetContent fitted = WidgetFit::content(content);
            cut.push_back(ms(clock));
            frame.push_back(stage.draw(fitted));
            if (uncut && i == 0)
                raw.push_back(stage.draw(content));
        }
        std::printf("%-30s %9.2f %9.2f %9.2f", name, median(parse), median(cut), median(frame));
        if (uncut)
            std::printf("   uncut frame %.0f", raw.front());
        std::printf("\n");
    }
    return 0;
}
