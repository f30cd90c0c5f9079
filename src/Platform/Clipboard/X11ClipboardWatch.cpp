#include "Platform/Clipboard/X11ClipboardWatch.h"

#include "Platform/X11/X11.h"
#include "Support/Log.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>

namespace {

constexpr int kAnswerTimeoutMs = 2000; // an owner that never answers is given up on

// Types every owner offers beside its data, which say nothing about the copy (Qt leaves them out
// of a copy's formats too).
const QStringList kNoData{QStringLiteral("TARGETS"), QStringLiteral("MULTIPLE"), QStringLiteral("TIMESTAMP"),
                          QStringLiteral("SAVE_TARGETS")};

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

} // namespace

struct X11ClipboardWatch::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0; // ours, which receives the copies
    uint8_t xfixesEvents = 0; // the first event code of XFixes
    xcb_atom_t clipboard = 0;
    xcb_atom_t targets = 0;
    xcb_atom_t incr = 0;
    xcb_atom_t property = 0; // where the owners put what we ask for
    // The ids of Qt's own connection: a window whose id lies in them is this application's.
    uint32_t ownBase = 0;
    uint32_t ownMask = 0;
    int stop = -1; // an eventfd the main thread writes to end the thread
    bool stopped = false;
    // Events read while waiting for an answer, looked at once it came.
    std::deque<xcb_generic_event_t*> backlog;
    QHash<QString, xcb_atom_t> atoms;
    QHash<xcb_atom_t, QString> names;

    ~Connection()
    {
        for (xcb_generic_event_t* event : backlog)
            std::free(event);
        if (c) {
            if (window)
                xcb_destroy_window(c, window);
            xcb_disconnect(c);
        }
        if (stop >= 0)
            ::close(stop);
    }

    xcb_atom_t atom(const QString& name)
    {
        if (const auto it = atoms.constFind(name); it != atoms.constEnd())
            return *it;
        const QByteArray bytes = name.toUtf8();
        Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(bytes.size()), bytes.constData()), nullptr));
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        if (value) {
            atoms.insert(name, value);
            names.insert(value, name);
        }
        return value;
    }

    QString name(xcb_atom_t atom)
    {
        if (const auto it = names.constFind(atom); it != names.constEnd())
            return *it;
        Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
        if (!reply)
            return {};
        const QString value = QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                                                  xcb_get_atom_name_name_length(reply.get()));
        names.insert(atom, value);
        atoms.insert(value, atom);
        return value;
    }

    // The next event `wanted` takes (any, without it), setting the others aside for later; none
    // when the deadline passed, the watch is stopped or the connection broke.
    xcb_generic_event_t* wait(const std::function<bool(const xcb_generic_event_t*)>& wanted, QDeadlineTimer deadline)
    {
        if (stopped)
            return nullptr;
        if (!wanted && !backlog.empty()) {
            xcb_generic_event_t* event = backlog.front();
            backlog.pop_front();
            return event;
        }
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                if (!wanted || wanted(event))
                    return event;
                backlog.push_back(event);
            }
            if (stopped || xcb_connection_has_error(c))
                return nullptr;
            const qint64 left = deadline.remainingTime();
            if (left == 0)
                return nullptr;
            pollfd fds[2] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {stop, POLLIN, 0}};
            const int ready = ::poll(fds, 2, left < 0 ? -1 : int(left));
            if (ready < 0 && errno != EINTR)
                return nullptr;
            if (fds[1].revents) {
                stopped = true;
                return nullptr;
            }
        }
    }

    // What the owner of the selection since `time` gives as `target`, up to the read limit; none
    // where it refused, is gone or didn't answer in time.
    std::optional<QByteArray> convert(xcb_atom_t target, uint32_t time)
    {
        const QDeadlineTimer deadline(kAnswerTimeoutMs);
        xcb_delete_property(c, window, property);
        xcb_convert_selection(c, window, clipboard, target, property, time);
        xcb_flush(c);
        xcb_generic_event_t* event = wait(
            [this, target](const xcb_generic_event_t* e) {
                if ((e->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                    return false;
                const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
                return n->requestor == window && n->selection == clipboard && n->target == target;
            },
            deadline);
        if (!event)
            return std::nullopt;
        const xcb_atom_t answered = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
        std::free(event);
        if (answered == XCB_ATOM_NONE)
            return std::nullopt;

        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t(ClipboardCopy::readLimit / 4)),
            nullptr));
        if (!reply)
            return std::nullopt;
        if (reply->type == incr)
            return readIncrements(deadline);
        QByteArray bytes(static_cast<const char*>(xcb_get_property_value(reply.get())),
                         xcb_get_property_value_length(reply.get()));
        if (reply->bytes_after > 0) // past the limit: the rest is left, and the property cleared
            xcb_delete_property(c, window, property);
        return bytes;
    }

    // A large copy comes in pieces (INCR): each piece is written to the property once the last
    // one was deleted, and an empty one ends it. The whole is read so the owner isn't left
    // waiting; what passes the limit is dropped.
    std::optional<QByteArray> readIncrements(QDeadlineTimer deadline)
    {
        QByteArray bytes;
        xcb_delete_property(c, window, property); // asks for the first piece
        xcb_flush(c);
        for (;;) {
            xcb_generic_event_t* event = wait(
                [this](const xcb_generic_event_t* e) {
                    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                        return false;
                    const auto* n = reinterpret_cast<const xcb_property_notify_event_t*>(e);
                    return n->window == window && n->atom == property && n->state == XCB_PROPERTY_NEW_VALUE;
                },
                deadline);
            if (!event)
                return std::nullopt;
            std::free(event);
            Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr));
            if (!reply)
                return std::nullopt;
            const int length = xcb_get_property_value_length(reply.get());
            xcb_flush(c); // the deletion asks for the next piece
            if (length == 0)
                return bytes;
            if (bytes.size() < ClipboardCopy::readLimit)
                bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             qMin<qsizetype>(length, ClipboardCopy::readLimit - bytes.size()));
        }
    }
};

X11ClipboardWatch* X11ClipboardWatch::start(QObject* parent)
{
    auto* x11 = X11::native();
    xcb_connection_t* qt = X11::connection();
    if (!qt || !X11::hasExtension("XFIXES"))
        return nullptr;
    // The same display as Qt's, also where it was given on the command line.
    Display* display = x11->display();
    auto x = std::make_unique<Connection>();
    int screenNumber = 0;
    x->c = xcb_connect(display ? DisplayString(display) : nullptr, &screenNumber);
    if (xcb_connection_has_error(x->c)) {
        Log::line(QStringLiteral("X11: no second connection to the X server; the clipboard is looked at on the main thread"));
        return nullptr;
    }
    Reply<xcb_xfixes_query_version_reply_t> version(
        xcb_xfixes_query_version_reply(x->c, xcb_xfixes_query_version(x->c, 1, 0), nullptr));
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(x->c, &xcb_xfixes_id);
    if (!version || !xfixes || !xfixes->present)
        return nullptr;
    x->xfixesEvents = xfixes->first_event;

    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x->c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.data)
        return nullptr;
    x->window = xcb_generate_id(x->c);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x->c, XCB_COPY_FROM_PARENT, x->window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    x->clipboard = x->atom(QStringLiteral("CLIPBOARD"));
    x->targets = x->atom(QStringLiteral("TARGETS"));
    x->incr = x->atom(QStringLiteral("INCR"));
    x->property = x->atom(QStringLiteral("_HALVANE_CLIPBOARD"));
    xcb_xfixes_select_selection_input(x->c, x->window, x->clipboard,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER);
    xcb_flush(x->c);

    const xcb_setup_t* own = xcb_get_setup(qt);
    x->ownBase = own->resource_id_base;
    x->ownMask = own->resource_id_mask;
    x->stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (x->stop < 0)
        return nullptr;
    Log::line(QStringLiteral("X11: the clipboard is watched on a connection of its own"));
    return new X11ClipboardWatch(std::move(x), parent);
}

X11ClipboardWatch::X11ClipboardWatch(std::unique_ptr<Connection> connection, QObject* parent)
    : QObject(parent)
    , m_x(std::move(connection))
{
    m_thread = QThread::create([this] { run(); });
    m_thread->setObjectName(QStringLiteral("X11 clipboard"));
    m_thread->start();
}

X11ClipboardWatch::~X11ClipboardWatch()
{
    const uint64_t one = 1;
    if (::write(m_x->stop, &one, sizeof one) < 0)
        Log::line(QStringLiteral("X11: the clipboard's thread couldn't be told to end"));
    m_thread->wait();
    delete m_thread;
}

void X11ClipboardWatch::setTextWanted(Wanted wanted)
{
    QMutexLocker lock(&m_wantedLock);
    m_wanted = std::move(wanted);
}

X11ClipboardWatch::Wanted X11ClipboardWatch::wanted()
{
    QMutexLocker lock(&m_wantedLock);
    return m_wanted;
}

void X11ClipboardWatch::run()
{
    Connection& x = *m_x;
    // Whatever owned the selection before is never announced: only the copies from now on are.
    while (xcb_generic_event_t* event = x.wait({}, QDeadlineTimer::Forever)) {
        if ((event->response_type & 0x7f) == x.xfixesEvents + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
            if (notify->selection == x.clipboard && notify->owner != XCB_NONE)
                take(notify->owner, notify->selection_timestamp);
        }
        std::free(event);
    }
    if (!x.stopped)
        Log::line(QStringLiteral("X11: the clipboard's connection to the X server ended"));
}

void X11ClipboardWatch::take(uint32_t owner, uint32_t time)
{
    Connection& x = *m_x;
    if ((owner & ~x.ownMask) == x.ownBase) {
        handOver(Copy{{}, {}, {}, true});
        return;
    }
    // Each type asked for is a round trip to the copying program, which may hand the clipboard
    // on by the next copy: only the types it offers are asked for, stamped with the time it took
    // the selection, so an answer comes from that owner or not at all.
    const std::optional<QByteArray> offered = x.convert(x.targets, time);
    if (!offered)
        return;
    Copy copy;
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(offered->constData());
    for (qsizetype i = 0; i < offered->size() / qsizetype(sizeof(xcb_atom_t)); ++i) {
        const QString type = x.name(atoms[i]);
        if (!type.isEmpty() && !kNoData.contains(type) && !copy.formats.contains(type))
            copy.formats << type;
    }
    if (copy.formats.contains(Copy::hintType()))
        copy.passwordHint = x.convert(x.atom(Copy::hintType()), time).value_or(QByteArray());
    const QString type = Copy::textType(copy.formats);
    const Wanted textWanted = wanted();
    if (!type.isEmpty() && (!textWanted || textWanted(copy.formats, copy.passwordHint)))
        copy.text = Copy::decode(x.convert(x.atom(type), time).value_or(QByteArray()), type);
    handOver(std::move(copy));
}

void X11ClipboardWatch::handOver(Copy copy)
{
    // Posted from this one thread to the one object: they arrive in the order they were sent.
    QMetaObject::invokeMethod(
        this,
        [this, copy = std::move(copy)]() mutable {
            if (copy.ours) {
                // Ours is read from Qt's clipboard, which holds it, while it is still ours.
                QClipboard* board = QGuiApplication::clipboard();
                const QMimeData* data = board->ownsClipboard() ? board->mimeData(QClipboard::Clipboard) : nullptr;
                if (!data)
                    return;
                copy.formats = data->formats();
                if (copy.formats.contains(Copy::hintType()))
                    copy.passwordHint = data->data(Copy::hintType());
                const Wanted textWanted = wanted();
                if (data->hasText() && (!textWanted || textWanted(copy.formats, copy.passwordHint)))
                    copy.text = data->text();
            }
            emit copied(copy);
        },
        Qt::QueuedConnection);
}
