// A drag source in a process of its own, as a file manager is: a window at the given place that,
// once the pointer moves over it with the button held, drags the given files with copy, move and
// link offered and move proposed (a file manager asked to move), then prints the action the drop
// target answered: copy, move, link or ignore. It stays until the target has taken the data.
//
// dragsource [--no-focus] [--keys] FILE [FILE…] X Y WIDTH HEIGHT   (prints "ready" once its
// window is on screen). With --no-focus its window never takes the keyboard, not even on a click,
// so the window the user typed in keeps it through the drag. With --keys it prints the text of
// each key pressed in it, a line "key TEXT" each, and stays after the drag until it is closed:
// where the compositor gives the keyboard to the window a drag starts from, the test reads there
// what was typed after the drop.

#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kFinishWaitMs = 5000;

const char* name(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return "copy";
    case Qt::MoveAction:
        return "move";
    case Qt::LinkAction:
        return "link";
    default:
        return "ignore";
    }
}

class Source final : public QRasterWindow {
public:
    QList<QUrl> files;
    bool keys = false;

protected:
    // A Wayland compositor shows a window only once it has drawn something.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::gray); }

    void exposeEvent(QExposeEvent* event) override
    {
        QRasterWindow::exposeEvent(event);
        if (!isExposed() || m_ready)
            return;
        m_ready = true;
        std::puts("ready");
        std::fflush(stdout);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (!keys)
            return;
        std::printf("key %s\n", event->text().toUtf8().constData());
        std::fflush(stdout);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_started || !(event->buttons() & Qt::LeftButton))
            return;
        m_started = true;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(files);
        drag->setMimeData(data);
        const Qt::DropAction answer = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        std::puts(name(answer));
        std::fflush(stdout);
        if (keys)
            return;
        // The drag returns as soon as the drop is sent, but the target fetches the dropped data
        // from this process afterwards; Qt lets go of the drag once the target reports the drop
        // finished. A target that never does is given up on, as a file manager would.
        QObject::connect(drag, &QObject::destroyed, qApp, &QCoreApplication::quit);
        QTimer::singleShot(kFinishWaitMs, qApp, &QCoreApplication::quit);
    }

private:
    bool m_ready = false;
    bool m_started = false;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const auto option = [&args](QLatin1String name) {
        if (args.size() < 2 || args.at(1) != name)
            return false;
        args.removeAt(1);
        return true;
    };
    const bool noFocus = option(QLatin1String("--no-focus"));
    const bool keys = option(QLatin1String("--keys"));
    if (args.size() < 6)
        return 2;
    Source window;
    window.setFlag(Qt::WindowDoesNotAcceptFocus, noFocus);
    window.keys = keys;
    const qsizetype place = args.size() - 4;
    for (qsizetype i = 1; i < place; ++i)
        window.files << QUrl::fromLocalFile(args.at(i));
    window.setGeometry(args.at(place).toInt(), args.at(place + 1).toInt(), args.at(place + 2).toInt(),
                       args.at(place + 3).toInt());
    window.show();
    return app.exec();
}
