/*
 * Keeps a list of pushes, at most one per id, and replaces it whole through setPushes(), which
 * signals only a real change and keeps the timer in step. apply() adds, replaces or removes an
 * entry from a payload, and the timer drops the expired ones. Until start() is called the timer
 * stays off, though pushes are still accepted.
 */
#include "Widgets/PushStore.h"

#include <algorithm>
#include <cmath>

namespace {

std::optional<QString> stringMember(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

double ttlOf(const QJsonObject& payload)
{
    const QJsonValue v = payload.value(QLatin1String("ttl"));
    if (!v.isDouble())
        return PushStore::DefaultTtl;
    const double ttl = v.toDouble();
    // std::clamp would pass NaN through, and llround has no defined result for it.
    if (std::isnan(ttl))
        return PushStore::DefaultTtl;
    return std::clamp(ttl, 0.0, PushStore::MaxTtl);
}

bool critical(const Push& push) { return push.status == Status::critical; }

} // namespace

PushStore::PushStore(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { expire(); });
}

void PushStore::start()
{
    m_started = true;
    scheduleExpiry();
}

// A running timer is left alone: restarting it on each change would put off the next tick, and
// frequent pushes could hold back expiry.
void PushStore::scheduleExpiry()
{
    const bool waiting = std::any_of(m_pushes.cbegin(), m_pushes.cend(), [](const Push& p) { return p.expires; });
    if (!m_started || !waiting)
        m_timer.stop();
    else if (!m_timer.isActive())
        m_timer.start();
}

void PushStore::apply(const QJsonObject& payload, const QDateTime& at, const QDateTime& now)
{
    const auto id = stringMember(payload, "id");
    if (!id || id->isEmpty())
        return;
    QList<Push> pushes = m_pushes;
    // The old push goes whatever the rest of the payload says, so clear, a missing or empty text
    // and a time already past all just remove it.
    pushes.removeIf([&](const Push& p) { return p.id == *id; });

    const auto text = stringMember(payload, "text");
    const bool clear = payload.value(QLatin1String("clear")).toBool(false);
    if (!clear && text && !text->isEmpty()) {
        Push push;
        push.id = *id;
        push.icon = stringMember(payload, "icon").value_or(QStringLiteral("bell.fill"));
        push.title = stringMember(payload, "title");
        push.text = *text;
        push.status = StatusTone::fromLoose(stringMember(payload, "status"));
        push.expires = at.addMSecs(qint64(std::llround(ttlOf(payload) * 1000.0)));
        push.date = at;
        if (*push.expires >= now)
            pushes.append(push);
    }
    setPushes(std::move(pushes));
}

std::optional<Push> PushStore::top() const
{
    if (m_pushes.isEmpty())
        return std::nullopt;
    // At equal rank only a later date wins, so of two with the same date the one earlier in the
    // list stays.
    const Push* best = &m_pushes.first();
    for (const Push& candidate : m_pushes) {
        if (critical(candidate) && !critical(*best))
            best = &candidate;
        else if (critical(candidate) == critical(*best) && candidate.date > best->date)
            best = &candidate;
    }
    return *best;
}

void PushStore::expire(const QDateTime& now)
{
    QList<Push> kept = m_pushes;
    kept.removeIf([&](const Push& p) { return p.expires && *p.expires <= now; });
    setPushes(std::move(kept));
}

void PushStore::setPushes(QList<Push> pushes)
{
    if (pushes == m_pushes)
        return;
    m_pushes = std::move(pushes);
    scheduleExpiry();
    emit pushesChanged();
}
