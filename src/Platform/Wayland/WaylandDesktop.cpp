/*
 * Talks to the Wayland compositor to follow the active window, set the clipboard, report other
 * programs' copies and type key chords. The main connection is opened by shared(), its globals are
 * bound in the constructor, and a socket notifier then drives the C callbacks. A second
 * connection, with a thread of its own in Watch, fetches copies as they are announced and queues
 * them under a lock; handOver() emits them on the desktop's thread. libwayland only buffers
 * requests, so setText() and typeChord() end with a flush.
 */
#include "Platform/Wayland/WaylandDesktop.h"

#include "Platform/X11/X11.h"
#include "Support/Log.h"

#include "virtual-keyboard-unstable-v1-client-protocol.h"
#include "wlr-data-control-unstable-v1-client-protocol.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QSocketNotifier>
#include <QThread>

#include <wayland-client.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>

// One open window, held in m_windows until closed() or the desktop's destructor deletes it. It is
// also the listener data of its handle, so its address must not change while the handle lives.
struct WaylandDesktop::Toplevel {
    WaylandDesktop* owner = nullptr;
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    QString appId;
    bool activated = false;
    // What the events since the last "done" said, applied together on it.
    QString pendingAppId;
    bool pendingActivated = false;
};

// The bytes behind one selection we set. It outlives setText() as the listener data of its source:
// send() reads the text from it whenever a program pastes, and cancelled() deletes it.
struct WaylandDesktop::Source {
    zwlr_data_control_source_v1* source = nullptr;
    QByteArray text;
};

// An announced selection and its MIME types, which arrive one event at a time. Both connections
// use this type, each with its own list: m_offers, and Watch::offers on the clipboard's thread.
struct WaylandDesktop::Offer {
    zwlr_data_control_offer_v1* offer = nullptr;
    QStringList types;
};

namespace {

constexpr int kReadTimeoutMs = 2000; // a source that never finishes writing is given up on

WaylandDesktop* g_shared = nullptr;

// The types our own copies are offered as.
const QStringList kOwnTextTypes{
    QStringLiteral("text/plain;charset=utf-8"),
    QStringLiteral("UTF8_STRING"),
    QStringLiteral("text/plain"),
};

// Milliseconds since the first call, which starts the clock. Key events need a common time base,
// not the time of day; the 32-bit value wraps after about 49.7 days.
uint32_t now()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return uint32_t(clock.elapsed());
}

} // namespace

// The C callbacks of the protocols, with access to the desktop's members.
struct WaylandDesktopListeners {
    using D = WaylandDesktop;

    // Runs for each global the compositor announces. The version bound must not exceed the one
    // announced, hence std::min: a data control manager announced at 1 is bound at 1, one
    // announced at 5 is bound at 2. Of several seats the first is kept.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* d = static_cast<D*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !d->m_seat)
            d->m_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
            d->m_dataControl = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, std::min(version, 2u)));
        else if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0)
            d->m_toplevels = static_cast<zwlr_foreign_toplevel_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
        else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0)
            d->m_keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
                wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    }
    static void globalRemove(void*, wl_registry*, uint32_t) { }
    static constexpr wl_registry_listener registry{global, globalRemove};

    // -- data control ------------------------------------------------------------------------

    static void offerType(void* data, zwlr_data_control_offer_v1*, const char* type)
    {
        static_cast<D::Offer*>(data)->types << QString::fromUtf8(type);
    }
    static constexpr zwlr_data_control_offer_v1_listener offer{offerType};

    // The offer's types follow this event, so the listener has to be attached before returning or
    // they would be lost. The event that makes the offer a selection comes after them.
    static void dataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* id)
    {
        auto* d = static_cast<D*>(data);
        auto* o = new D::Offer{id, {}};
        d->m_offers << o;
        zwlr_data_control_offer_v1_add_listener(id, &offer, o);
    }
    // The exchange stores the new offer and returns the one it replaces, which is then destroyed.
    // A null id means an empty clipboard; destroyOffer() ignores that null at the next change.
    static void selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* id)
    {
        auto* d = static_cast<D*>(data);
        // The watch's own connection fetches the copies; this one only sets the clipboard.
        destroyOffer(d, std::exchange(d->m_selection, id));
    }
    static void finished(void* data, zwlr_data_control_device_v1* device)
    {
        auto* d = static_cast<D*>(data);
        zwlr_data_control_device_v1_destroy(device);
        d->m_dataDevice = nullptr;
    }
    static void primarySelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* id)
    {
        auto* d = static_cast<D*>(data);
        destroyOffer(d, std::exchange(d->m_primary, id)); // only the clipboard is looked at
    }
    static constexpr zwlr_data_control_device_v1_listener device{dataOffer, selection, finished, primarySelection};

    // The record is the listener data of the proxy, so the two are freed together.
    static void destroyOffer(D* d, zwlr_data_control_offer_v1* id)
    {
        if (!id)
            return;
        for (qsizetype i = 0; i < d->m_offers.size(); ++i)
            if (d->m_offers[i]->offer == id)
                delete d->m_offers.takeAt(i);
        zwlr_data_control_offer_v1_destroy(id);
    }

    // Called each time a program pastes what setText() offered. The requested type is ignored
    // because all the offered types stand for the same UTF-8 bytes. The descriptor is ours to
    // close, and closing it tells the reader that the text is complete.
    static void send(void* data, zwlr_data_control_source_v1*, const char*, int32_t fd)
    {
        const QByteArray& text = static_cast<D::Source*>(data)->text;
        // A pipe holds far more than a history entry: the write doesn't wait on the reader.
        qsizetype done = 0;
        while (done < text.size()) {
            // A write may take only part of the text: if 4 of 10 bytes go out, done is 4 and the
            // next turn sends the other 6. An error other than EINTR ends the loop with the rest
            // unsent.
            const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
    }
    // The source has been replaced, so no more send() calls come for it and its record can go too.
    static void cancelled(void* data, zwlr_data_control_source_v1* source)
    {
        zwlr_data_control_source_v1_destroy(source);
        delete static_cast<D::Source*>(data);
    }
    static constexpr zwlr_data_control_source_v1_listener source{send, cancelled};

    // -- foreign toplevels --------------------------------------------------------------------

    static void title(void*, zwlr_foreign_toplevel_handle_v1*, const char*) { }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* id)
    {
        static_cast<D::Toplevel*>(data)->pendingAppId = QString::fromUtf8(id);
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) { }
    // Each event carries the window's whole set of states, so a missing ACTIVATED means it isn't
    // active. The array's size is in bytes: 8 bytes hold two states. The result waits for done().
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states)
    {
        bool activated = false;
        const auto* begin = static_cast<const uint32_t*>(states->data);
        for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
            activated = activated || begin[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
        static_cast<D::Toplevel*>(data)->pendingActivated = activated;
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*)
    {
        auto* t = static_cast<D::Toplevel*>(data);
        // A new app id on an inactive window isn't signalled. When focus moves from A to B, A
        // turns false and B turns true, so the done() of each emits, and activeAppId() may be
        // empty between the two.
        const bool changed = t->activated != t->pendingActivated || (t->activated && t->appId != t->pendingAppId);
        t->appId = t->pendingAppId;
        t->activated = t->pendingActivated;
        if (changed)
            emit t->owner->activeChanged();
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle)
    {
        auto* t = static_cast<D::Toplevel*>(data);
        D* d = t->owner;
        // Kept in a local because t is deleted before the signal. The window must leave m_windows
        // first: a slot that calls activeAppId() walks that list.
        const bool wasActive = t->activated;
        d->m_windows.removeOne(t);
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        delete t;
        if (wasActive)
            emit d->activeChanged();
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) { }
    static constexpr zwlr_foreign_toplevel_handle_v1_listener handle{title, appId, outputEnter, outputLeave, state,
                                                                     done, closed, parent};

    // The handle's app id, state and done events follow this one, so its listener is attached at
    // once.
    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* id)
    {
        auto* d = static_cast<D*>(data);
        auto* t = new D::Toplevel;
        t->owner = d;
        t->handle = id;
        d->m_windows << t;
        zwlr_foreign_toplevel_handle_v1_add_listener(id, &handle, t);
    }
    static void managerFinished(void* data, zwlr_foreign_toplevel_manager_v1* manager)
    {
        auto* d = static_cast<D*>(data);
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        d->m_toplevels = nullptr;
    }
    static constexpr zwlr_foreign_toplevel_manager_v1_listener manager{toplevel, managerFinished};
};

// The clipboard of every application, followed over a connection and on a thread of their own: a
// copy lives only as long as its source keeps the selection (the next copy ends it, and a program
// like wl-copy then exits), so each one is fetched as soon as it is announced, however long the
// main thread is busy, and queued for the main thread in the order the copies were made.
struct WaylandDesktop::Watch {
    using Wanted = std::function<bool(const QStringList&, const QByteArray&)>;

    // The clipboard's thread uses it to post handOver(). It must outlive that thread, which is why
    // ~WaylandDesktop destroys the watch first.
    WaylandDesktop* owner = nullptr;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_data_control_manager_v1* manager = nullptr;
    zwlr_data_control_device_v1* device = nullptr;
    zwlr_data_control_offer_v1* selection = nullptr;
    zwlr_data_control_offer_v1* primary = nullptr;
    QList<Offer*> offers; // announced and not yet destroyed, with their types
    bool started = false; // the selection that was there before us is never announced
    int stop = -1; // an eventfd the main thread writes to end the thread
    QThread* thread = nullptr;

    QMutex lock; // guards what follows, which the main thread shares
    Wanted wanted;
    std::deque<Copy> pending; // fetched, not yet handed over
    qsizetype dropped = 0; // the oldest left out of a full queue since the last hand-over

    static std::unique_ptr<Watch> start(WaylandDesktop* owner);
    ~Watch();

    void run();
    void take(zwlr_data_control_offer_v1* id);
    QByteArray read(zwlr_data_control_offer_v1* id, const QString& type);
    void queue(Copy copy);
    void destroyOffer(zwlr_data_control_offer_v1* id)
    {
        if (!id)
            return;
        for (qsizetype i = 0; i < offers.size(); ++i)
            if (offers[i]->offer == id)
                delete offers.takeAt(i);
        zwlr_data_control_offer_v1_destroy(id);
    }

    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
    {
        auto* w = static_cast<Watch*>(data);
        if (std::strcmp(interface, wl_seat_interface.name) == 0 && !w->seat)
            w->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        else if (std::strcmp(interface, zwlr_data_control_manager_v1_interface.name) == 0)
            w->manager = static_cast<zwlr_data_control_manager_v1*>(
                wl_registry_bind(registry, name, &zwlr_data_control_manager_v1_interface, std::min(version, 2u)));
    }
    static void globalRemove(void*, wl_registry*, uint32_t) { }
    static constexpr wl_registry_listener registryListener{global, globalRemove};

    static void offerType(void* data, zwlr_data_control_offer_v1*, const char* type)
    {
        static_cast<Offer*>(data)->types << QString::fromUtf8(type);
    }
    static constexpr zwlr_data_control_offer_v1_listener offerListener{offerType};

    static void dataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* id)
    {
        auto* o = new Offer{id, {}};
        static_cast<Watch*>(data)->offers << o;
        zwlr_data_control_offer_v1_add_listener(id, &offerListener, o);
    }
    // Nothing is fetched during start()'s second round trip, while started is false, nor when the
    // clipboard was emptied and id is null. take() runs inside this event, so later copies wait on
    // the connection until it returns, which keeps them in order.
    static void selectionChanged(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* id)
    {
        auto* w = static_cast<Watch*>(data);
        w->destroyOffer(std::exchange(w->selection, id));
        if (w->started && id)
            w->take(id);
    }
    static void finished(void* data, zwlr_data_control_device_v1* device)
    {
        zwlr_data_control_device_v1_destroy(device);
        static_cast<Watch*>(data)->device = nullptr;
    }
    static void primaryChanged(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* id)
    {
        auto* w = static_cast<Watch*>(data);
        w->destroyOffer(std::exchange(w->primary, id)); // only the clipboard is looked at
    }
    static constexpr zwlr_data_control_device_v1_listener deviceListener{dataOffer, selectionChanged, finished,
                                                                         primaryChanged};
};

// Sets everything up on the caller's thread and starts the clipboard's thread last, so the two
// don't use the connection at once. The first round trip collects the globals, the second the
// current selection. On failure the unique_ptr destroys the half-built watch, whose destructor
// allows for a missing display, eventfd or thread, and the caller gets null.
std::unique_ptr<WaylandDesktop::Watch> WaylandDesktop::Watch::start(WaylandDesktop* owner)
{
    auto w = std::make_unique<Watch>();
    w->owner = owner;
    w->display = wl_display_connect(nullptr);
    if (!w->display) {
        Log::line(QStringLiteral("Wayland: no second connection to the compositor to watch the clipboard on"));
        return nullptr;
    }
    w->registry = wl_display_get_registry(w->display);
    wl_registry_add_listener(w->registry, &registryListener, w.get());
    if (wl_display_roundtrip(w->display) < 0 || !w->manager || !w->seat)
        return nullptr;
    w->device = zwlr_data_control_manager_v1_get_data_device(w->manager, w->seat);
    zwlr_data_control_device_v1_add_listener(w->device, &deviceListener, w.get());
    // The current selection arrives now, and isn't a copy made while we watched.
    if (wl_display_roundtrip(w->display) < 0)
        return nullptr;
    w->started = true;
    w->stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (w->stop < 0)
        return nullptr;
    w->thread = QThread::create([watch = w.get()] { watch->run(); });
    w->thread->setObjectName(QStringLiteral("Wayland clipboard"));
    w->thread->start();
    return w;
}

// The offers, the eventfd and the connection are in use by the thread, so they can be freed only
// after wait() returns. A fetch in progress isn't cut short: wait() lasts until it has ended or
// timed out.
WaylandDesktop::Watch::~Watch()
{
    if (thread) {
        // An eventfd takes an 8-byte integer; a non-zero count makes it readable, which wakes the
        // poll() in run().
        const uint64_t one = 1;
        if (::write(stop, &one, sizeof one) < 0)
            Log::line(QStringLiteral("Wayland: the clipboard's thread couldn't be told to end"));
        thread->wait();
        delete thread;
    }
    if (stop >= 0)
        ::close(stop);
    qDeleteAll(offers);
    if (display)
        wl_display_disconnect(display);
}

// The thread's loop: dispatch what is queued, sleep until the compositor or the eventfd has
// something, read, dispatch. The listeners, and so take(), run from here. It returns when told to
// stop, when the connection fails or once finished() has cleared the device.
void WaylandDesktop::Watch::run()
{
    const auto lost = [this] {
        Log::line(QStringLiteral("Wayland: the clipboard's connection to the compositor ended"));
    };
    for (;;) {
        // wl_display_prepare_read() refuses while events are queued, so those are dispatched
        // first; otherwise poll() could sleep on events already received. After it succeeds, each
        // path must either read the events or cancel the read.
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0)
                return lost();
        // Requests made by the callbacks, such as destroying an offer, have to leave before the
        // thread sleeps.
        wl_display_flush(display);
        pollfd fds[2]{{wl_display_get_fd(display), POLLIN, 0}, {stop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            wl_display_cancel_read(display);
            if (errno == EINTR)
                continue;
            return lost();
        }
        // Stopping comes before the display's events, so copies not yet read are left behind.
        if (fds[1].revents) {
            wl_display_cancel_read(display);
            return;
        }
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(display) < 0)
                return lost();
        } else {
            wl_display_cancel_read(display);
            // POLLIN is tested first, so data sent before a hang-up is still read; a hang-up alone
            // ends the loop.
            if (fds[0].revents & (POLLERR | POLLHUP))
                return lost();
        }
        if (wl_display_dispatch_pending(display) < 0 || !device)
            return lost();
    }
}

// Fetches one copy and queues it for the main thread. The password hint is read before the text
// because the filter is given it. A copy without a text type, or whose text isn't wanted, is still
// queued, with its types and an empty text.
void WaylandDesktop::Watch::take(zwlr_data_control_offer_v1* id)
{
    QStringList types;
    for (const Offer* o : std::as_const(offers))
        if (o->offer == id)
            types = o->types;
    if (types.contains(ownType()))
        return;
    Copy copy{types, {}, {}};
    if (types.contains(Copy::hintType()))
        copy.passwordHint = read(id, Copy::hintType());
    const QString type = Copy::textType(types);
    // The filter is copied under the lock and called without it, so setTextWanted() on the main
    // thread doesn't wait for a filter or a fetch to finish. An unset filter lets the text
    // through.
    Wanted textWanted;
    {
        QMutexLocker locked(&lock);
        textWanted = wanted;
    }
    if (!type.isEmpty() && (!textWanted || textWanted(types, copy.passwordHint)))
        copy.text = Copy::decode(read(id, type), type);
    queue(std::move(copy));
}

// Has the source write one type's data into a pipe and reads that to its end. A failed pipe or a
// time-out gives nothing; a read error or the size limit gives what came so far.
QByteArray WaylandDesktop::Watch::read(zwlr_data_control_offer_v1* id, const QString& type)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return {};
    // libwayland duplicates the descriptor for the request. The flush must precede the wait, or
    // the request could stay in the buffer, and our own write end must be closed, or the pipe
    // would never report its end.
    zwlr_data_control_offer_v1_receive(id, type.toUtf8().constData(), fds[1]);
    wl_display_flush(display);
    ::close(fds[1]);
    // Up to its end, its limit or the time running out (then nothing).
    QByteArray bytes;
    const QDeadlineTimer deadline(kReadTimeoutMs);
    char chunk[8192];
    // The limit is tested before each chunk, so the result can pass it by up to 8191 bytes: at one
    // byte short, a full chunk of 8192 is still appended.
    while (bytes.size() < ClipboardCopy::readLimit) {
        pollfd ready{fds[0], POLLIN, 0};
        // The deadline covers the whole transfer, not each chunk: after 1500 ms, 500 are left to
        // wait. At 0 poll() no longer waits, and if nothing is ready the bytes are dropped, so a
        // stalled source yields nothing rather than half a text.
        const int n = ::poll(&ready, 1, int(deadline.remainingTime()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            bytes.clear();
            break;
        }
        const ssize_t got = ::read(fds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the end of the data, or an error: what came so far
        bytes.append(chunk, got);
    }
    ::close(fds[0]);
    return bytes;
}

// Runs on the clipboard's thread. A full queue loses its oldest copy to make room, which bounds
// the memory used while the main thread is busy.
void WaylandDesktop::Watch::queue(Copy copy)
{
    bool first = false;
    {
        QMutexLocker locked(&lock);
        // Read before the queue changes. If it isn't empty, a hand-over is already on its way: of
        // three copies made before the main thread gets to run, the first asks for one and the
        // other two join it.
        first = pending.empty();
        if (qsizetype(pending.size()) >= PendingLimit) {
            pending.pop_front();
            ++dropped;
        }
        pending.push_back(std::move(copy));
    }
    // One hand-over takes all that are queued by then; the next copy asks for the next one.
    if (first)
        QMetaObject::invokeMethod(owner, &WaylandDesktop::handOver, Qt::QueuedConnection);
}

void WaylandDesktop::handOver()
{
    if (!m_watch)
        return;
    // The queue is swapped out under the lock and the signals go out without it, so a slot may
    // call setTextWanted(), which takes the same non-recursive lock, and the clipboard's thread
    // can go on queueing.
    std::deque<Copy> copies;
    qsizetype dropped = 0;
    {
        QMutexLocker locked(&m_watch->lock);
        copies.swap(m_watch->pending);
        dropped = std::exchange(m_watch->dropped, 0);
    }
    if (dropped > 0)
        Log::line(QStringLiteral("Wayland: %1 copies came faster than the app took them; the oldest were left out")
                      .arg(dropped));
    for (const Copy& copy : copies)
        emit copied(copy);
}

// Makes one attempt per process; a null result stays null. The first call has to come after the
// application object exists, since an earlier one uses up the attempt. The application then owns
// the desktop.
WaylandDesktop* WaylandDesktop::shared()
{
    static bool tried = false;
    if (tried)
        return g_shared;
    tried = true;
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || !QCoreApplication::instance())
        return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    g_shared = new WaylandDesktop(display);
    g_shared->setParent(QCoreApplication::instance());
    return g_shared;
}

// Two round trips are needed: the first binds the globals, from which the device and the listeners
// are set up, and the second brings their first events. The notifier follows, so that the event
// loop takes over from there.
WaylandDesktop::WaylandDesktop(wl_display* display)
    : m_display(display)
{
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &WaylandDesktopListeners::registry, this);
    wl_display_roundtrip(m_display);
    if (m_dataControl && m_seat) {
        m_dataDevice = zwlr_data_control_manager_v1_get_data_device(m_dataControl, m_seat);
        zwlr_data_control_device_v1_add_listener(m_dataDevice, &WaylandDesktopListeners::device, this);
    }
    if (m_toplevels)
        zwlr_foreign_toplevel_manager_v1_add_listener(m_toplevels, &WaylandDesktopListeners::manager, this);
    // The current selection and the open windows arrive now: the selection that was there before
    // us is never announced.
    wl_display_roundtrip(m_display);
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WaylandDesktop::dispatch);
    if (m_dataControl && m_dataDevice)
        m_watch = Watch::start(this);
    // Without data control the app still sees the clipboard of the X server it draws on through
    // XWayland (the copies there, and those the compositor passes on to it); drawn natively, it
    // sees no other app's copies.
    Log::line(QStringLiteral("Wayland: %1; the active window is %2; %3")
                  .arg(hasDataControl() ? QStringLiteral("the clipboard is watched through data control")
                           : X11::available()
                           ? QStringLiteral("the clipboard is seen through XWayland (the compositor offers no data control)")
                           : QStringLiteral("other apps' copies aren't seen (the compositor offers no data control)"),
                       hasToplevels() ? QStringLiteral("known") : QStringLiteral("unknown"),
                       hasVirtualKeyboard() ? QStringLiteral("pasting types on a virtual keyboard")
                                            : QStringLiteral("the compositor offers no virtual keyboard to paste with")));
}

// The watch goes first: its thread posts to this object and must be joined while the object
// exists. The notifier goes before the disconnect, which closes the descriptor it watches.
WaylandDesktop::~WaylandDesktop()
{
    if (g_shared == this)
        g_shared = nullptr;
    m_watch.reset();
    delete m_notifier;
    qDeleteAll(m_windows);
    qDeleteAll(m_offers);
    wl_display_disconnect(m_display);
}

// Called when the socket is readable, as wl_display_dispatch() would otherwise block for events.
// The callbacks run inside it, and the flush sends the requests they made.
void WaylandDesktop::dispatch()
{
    if (wl_display_dispatch(m_display) < 0) {
        Log::line(QStringLiteral("Wayland: the compositor closed our connection (%1)")
                      .arg(QString::fromLocal8Bit(std::strerror(wl_display_get_error(m_display)))));
        // A closed socket stays readable, so an enabled notifier would keep firing. The pointers
        // are cleared without destroy requests, as no connection is left to carry them.
        m_notifier->setEnabled(false);
        m_dataDevice = nullptr;
        m_dataControl = nullptr;
        m_toplevels = nullptr;
        m_keyboards = nullptr;
        return;
    }
    flush();
}

void WaylandDesktop::flush() { wl_display_flush(m_display); }

// Sets the filter that take() asks before fetching a text. It is called on the clipboard's thread,
// so whatever it shares with the main thread needs a guard of its own. Without a watch it is
// dropped.
void WaylandDesktop::setTextWanted(std::function<bool(const QStringList&, const QByteArray&)> wanted)
{
    if (m_watch) {
        QMutexLocker lock(&m_watch->lock);
        m_watch->wanted = std::move(wanted);
    }
}

// Marks the app's own copies: setText() adds this type to each source, and Watch::take() skips a
// selection that carries it.
QString WaylandDesktop::ownType() { return QStringLiteral("application/x-halvane-copy"); }

// Only the types are announced here; the bytes go out in send() when a program pastes. Pasting
// therefore works just as long as this process runs and handles its events.
void WaylandDesktop::setText(const QString& text, bool primaryToo)
{
    if (!hasDataControl())
        return;
    const QByteArray bytes = text.toUtf8();
    // Each selection gets its own source: the protocol allows a source to be used once, and the
    // two can be cancelled, and their records deleted, at different times.
    const auto offer = [this, &bytes] {
        auto* s = new Source{zwlr_data_control_manager_v1_create_data_source(m_dataControl), bytes};
        zwlr_data_control_source_v1_add_listener(s->source, &WaylandDesktopListeners::source, s);
        // A named list: the range of a for can't be a reference into a temporary.
        QStringList types = kOwnTextTypes;
        types << ownType();
        for (const QString& type : std::as_const(types))
            zwlr_data_control_source_v1_offer(s->source, type.toUtf8().constData());
        return s->source;
    };
    zwlr_data_control_device_v1_set_selection(m_dataDevice, offer());
    // The request exists from version 2 of the protocol; on a version 1 device it would be an
    // error that ends the connection.
    if (primaryToo && zwlr_data_control_device_v1_get_version(m_dataDevice) >= 2)
        zwlr_data_control_device_v1_set_primary_selection(m_dataDevice, offer());
    flush();
}

// Empty when no window is active and also when the active one has given no app id.
std::optional<QString> WaylandDesktop::activeAppId() const
{
    for (const Toplevel* t : m_windows)
        if (t->activated && !t->appId.isEmpty())
            return t->appId;
    return std::nullopt;
}

// A modifier's bit is 1 shifted by its place in the keymap's list, counted from 0: left Ctrl (29)
// is at 2 and gives 4, left Super (125) is at 6 and gives 64. Other keys give 0.
uint32_t WaylandDesktop::modifierMask(uint32_t evdevKey)
{
    // The real modifiers' bits in our keymap: Shift, Lock, Control, Mod1 (Alt) … Mod4 (Super).
    switch (evdevKey) {
    case 42: // KEY_LEFTSHIFT
    case 54: // KEY_RIGHTSHIFT
        return 1u << 0;
    case 29: // KEY_LEFTCTRL
    case 97: // KEY_RIGHTCTRL
        return 1u << 2;
    case 56: // KEY_LEFTALT
        return 1u << 3;
    case 125: // KEY_LEFTMETA
    case 126: // KEY_RIGHTMETA
        return 1u << 6;
    default:
        return 0;
    }
}

// The closing NUL is added explicitly so that size() counts it: the keymap format is a
// NUL-terminated string and its length is sent along.
QByteArray WaylandDesktop::keymap()
{
    // The compositor compiles it with its own XKB data: the usual PC keyboard, so that the evdev
    // codes we send are the keys they are on any keyboard.
    return QByteArrayLiteral("xkb_keymap {\n"
                             "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
                             "  xkb_types { include \"complete\" };\n"
                             "  xkb_compat { include \"complete\" };\n"
                             "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
                             "};\n")
        + QByteArray(1, '\0');
}

// Creates the keyboard on first use and keeps it for later chords. After a failed or short write
// m_keyboard is still null, so the next call tries again.
bool WaylandDesktop::prepareKeyboard()
{
    if (!hasVirtualKeyboard())
        return false;
    if (!m_keyboard) {
        const QByteArray map = keymap();
        const int fd = ::memfd_create("halvane-keymap", MFD_CLOEXEC);
        if (fd < 0 || ::write(fd, map.constData(), size_t(map.size())) != map.size()) {
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_keyboards, m_seat);
        // The keymap must come before any key, which the protocol refuses without one. The memory
        // file lives on through the descriptor libwayland duplicated, so ours can be closed.
        zwp_virtual_keyboard_v1_keymap(m_keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, uint32_t(map.size()));
        ::close(fd);
        flush();
    }
    return true;
}

// Presses the keys in list order and releases them in reverse, so modifiers listed first are held
// around the rest. For {29, 47}: 29 down (held is 4), 47 down, 47 up, 29 up (held is 0). True
// means the events were sent, not that a program acted on them.
bool WaylandDesktop::typeChord(const QList<uint32_t>& evdevKeys)
{
    if (!prepareKeyboard())
        return false;
    // The compositor passes a virtual keyboard's modifiers on as the client states them, not from
    // its keys: each modifier key pressed or let go states them anew.
    uint32_t held = 0;
    const auto press = [this, &held](uint32_t key, bool down) {
        zwp_virtual_keyboard_v1_key(m_keyboard, now(), key, down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
        if (const uint32_t mask = modifierMask(key)) {
            held = down ? held | mask : held & ~mask;
            zwp_virtual_keyboard_v1_modifiers(m_keyboard, held, 0, 0, 0);
        }
    };
    for (const uint32_t key : evdevKeys)
        press(key, true);
    for (auto key = evdevKeys.crbegin(); key != evdevKeys.crend(); ++key)
        press(*key, false);
    flush();
    return true;
}
