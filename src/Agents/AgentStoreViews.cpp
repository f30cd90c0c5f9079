// The store's operations as the QML views call them: by session id.
#include "Agents/AgentStore.h"

#include "Support/Fmt.h"

void AgentStore::answerById(const QString& id, int answer)
{
    // The view passes a plain int, so a number outside allow to deny is dropped here, before the
    // cast below could make an Answer of it that has no name.
    if (answer < int(Answer::allow) || answer > int(Answer::deny))
        return;
    // A row can outlast its session: an id that finds none does nothing, here and in the three
    // calls below.
    if (const std::optional<AgentSession> found = session(id))
        this->answer(*found, Answer(answer));
}

void AgentStore::handBackById(const QString& id)
{
    if (const std::optional<AgentSession> found = session(id))
        handBack(*found);
}

void AgentStore::jumpById(const QString& id)
{
    if (const std::optional<AgentSession> found = session(id))
        jump(*found);
}

void AgentStore::dismissById(const QString& id)
{
    if (const std::optional<AgentSession> found = session(id))
        dismiss(*found);
}

QString AgentStore::ago(const QDateTime& since) const { return Fmt::ago(since); }
