#include "Platform/Paste/PortalPasteKeyboard.h"

#include "Platform/Portal/PortalRequest.h"
#include "Support/Defaults.h"
#include "Support/Log.h"
#include "Support/Settings/ClipboardSettings.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QUuid>

#include <memory>

namespace {

const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
// The device types' bits, and how long the desktop keeps the user's consent: until revoked.
constexpr uint kKeyboard = 1;
constexpr uint kPersistUntilRevoked = 2;
// A key is pressed (1) or let go (0).
constexpr uint kPressed = 1;
constexpr uint kReleased = 0;

} // namespace

PortalPasteKeyboard::PortalPasteKeyboard(Defaults& defaults, FocusedWindow focused, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_focused(std::move(focused))
{
}

PortalPasteKeyboard::~PortalPasteKeyboard()
{
    if (m_pending)
        finish(m_pending->second, false);
}

bool PortalPasteKeyboard::offered()
{
    const QVariantMap properties = PortalRequest::properties(kRemoteDesktop);
    return properties.value(QStringLiteral("version")).toUInt() >= 1
        && (properties.value(QStringLiteral("AvailableDeviceTypes")).toUInt() & kKeyboard);
}

void PortalPasteKeyboard::typePaste(PasteKeys::Stroke stroke, Done done)
{
    switch (m_state) {
    case State::Refused:
        finish(done, false);
        return;
    case State::Started:
        type(stroke, std::move(done));
        return;
    case State::Starting:
    case State::Idle:
        break;
    }
    // Only the latest paste waits for the user's answer: an earlier one is theirs to make.
    if (m_pending)
        finish(std::exchange(m_pending, std::nullopt)->second, false);
    m_pending.emplace(stroke, std::move(done));
    if (m_state == State::Idle)
        createSession();
}

void PortalPasteKeyboard::createSession()
{
    m_state = State::Starting;
    const QString token = QStringLiteral("halvane") + QUuid::createUuid().toString(QUuid::Id128);
    PortalRequest::call(kRemoteDesktop, QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), token}},
                        this, [this](uint code, const QVariantMap& results) {
                            if (m_state != State::Starting)
                                return;
                            const QString session = PortalRequest::sessionHandle(results);
                            if (code != 0 || session.isEmpty()) {
                                refuse(QStringLiteral("no session (code %1)").arg(code));
                                return;
                            }
                            m_session = session;
                            QDBusConnection::sessionBus().connect(PortalRequest::service(), m_session,
                                                                  QStringLiteral("org.freedesktop.portal.Session"),
                                                                  QStringLiteral("Closed"), this, SLOT(closed(QVariantMap)));
                            selectDevices();
                        });
}

void PortalPasteKeyboard::selectDevices()
{
    QVariantMap options{{QStringLiteral("types"), kKeyboard}, {QStringLiteral("persist_mode"), kPersistUntilRevoked}};
    if (const QString kept = m_defaults.get(Settings::remoteDesktopToken); !kept.isEmpty())
        options.insert(QStringLiteral("restore_token"), kept);
    PortalRequest::call(kRemoteDesktop, QStringLiteral("SelectDevices"), {QVariant::fromValue(QDBusObjectPath(m_session))},
                        options, this, [this](uint code, const QVariantMap&) {
                            if (m_state != State::Starting)
                                return;
                            if (code != 0) {
                                refuse(QStringLiteral("the keyboard wasn't offered (code %1)").arg(code));
                                return;
                            }
                            start();
                        });
}

void PortalPasteKeyboard::start()
{
    // The desktop asks the user now, unless the kept token stands for their earlier consent.
    PortalRequest::call(kRemoteDesktop, QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(m_session)), QString()}, {},
                        this, [this](uint code, const QVariantMap& results) { started(code, results); });
}

void PortalPasteKeyboard::started(uint code, const QVariantMap& results)
{
    if (m_state != State::Starting)
        return;
    if (code != 0) {
        // A token the desktop didn't take stands for nothing any more.
        m_defaults.reset(Settings::remoteDesktopToken);
        refuse(code == 1 ? QStringLiteral("the user didn't allow it") : QStringLiteral("code %1").arg(code));
        return;
    }
    if (!(results.value(QStringLiteral("devices")).toUInt() & kKeyboard)) {
        refuse(QStringLiteral("the keyboard wasn't allowed"));
        return;
    }
    // Each token is good for one start: the new one replaces it, or none is kept.
    if (const QString token = results.value(QStringLiteral("restore_token")).toString(); !token.isEmpty())
        m_defaults.set(Settings::remoteDesktopToken, token);
    else
        m_defaults.reset(Settings::remoteDesktopToken);
    m_state = State::Started;
    Log::line(QStringLiteral("pastes are typed on the desktop portal's remote-desktop keyboard"));
    if (m_pending) {
        auto [stroke, done] = *std::exchange(m_pending, std::nullopt);
        type(stroke, std::move(done));
    }
}

void PortalPasteKeyboard::refuse(const QString& why)
{
    dropSession();
    m_state = State::Refused;
    Log::line(QStringLiteral("the desktop portal's remote-desktop keyboard can't type pastes (%1): the item is left on "
                             "the clipboard for Ctrl+V")
                  .arg(why));
    if (m_pending)
        finish(std::exchange(m_pending, std::nullopt)->second, false);
}

void PortalPasteKeyboard::type(PasteKeys::Stroke stroke, Done done)
{
    // The keys go out in order on one connection; the paste counts as typed once every one was
    // taken. The keyboard is a device of its own: the user's held keys don't merge into it.
    QList<std::pair<uint32_t, uint>> presses;
    const QList<uint32_t> keys = PasteKeys::keysyms(stroke);
    for (const uint32_t key : keys)
        presses.append({key, kPressed});
    for (auto key = keys.crbegin(); key != keys.crend(); ++key)
        presses.append({*key, kReleased});
    struct Replies {
        qsizetype waiting = 0;
        bool failed = false;
        Done done;
    };
    auto replies = std::make_shared<Replies>(Replies{presses.size(), false, std::move(done)});
    QDBusConnection bus = QDBusConnection::sessionBus();
    for (const auto& [keysym, state] : std::as_const(presses)) {
        QDBusMessage message = QDBusMessage::createMethodCall(PortalRequest::service(), PortalRequest::objectPath(), kRemoteDesktop,
                                                              QStringLiteral("NotifyKeyboardKeysym"));
        message << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap() << int(keysym) << state;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, replies] {
            watcher->deleteLater();
            replies->failed = replies->failed || watcher->isError();
            if (--replies->waiting > 0)
                return;
            if (replies->failed) {
                // The session is gone without a word: the next paste opens another.
                Log::line(QStringLiteral("the desktop portal's remote-desktop session didn't take the paste"));
                dropSession();
                m_state = State::Idle;
            }
            finish(replies->done, !replies->failed);
        });
    }
}

void PortalPasteKeyboard::closed(const QVariantMap&)
{
    // Closed while the user was asked: they didn't allow it. Afterwards: the desktop ended it
    // (the user revoked it, the portal restarted), and the next paste opens another.
    if (m_state == State::Starting) {
        refuse(QStringLiteral("the desktop closed the session"));
        return;
    }
    dropSession();
    if (m_state == State::Started)
        m_state = State::Idle;
}

void PortalPasteKeyboard::dropSession()
{
    if (m_session.isEmpty())
        return;
    QDBusConnection::sessionBus().disconnect(PortalRequest::service(), m_session, QStringLiteral("org.freedesktop.portal.Session"),
                                             QStringLiteral("Closed"), this, SLOT(closed(QVariantMap)));
    m_session.clear();
}
