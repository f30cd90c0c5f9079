/*
 * Keeps the selected feedback kind, shared by the forms created from it, and the fixed texts of
 * the kinds in one table. The text lookups go from kind to row, and fromRaw() searches the same
 * table in the other direction.
 */
#include "Onboarding/FeedbackState.h"

#include "Onboarding/FeedbackForm.h"

#include <array>

namespace {

struct KindRow {
    FeedbackState::Kind kind;
    const char* raw;
    const char* symbol;
    const char* prompt;
};

// Rows must follow the numeric order of the Kind values from 0, because row() uses the value as an
// index and doesn't compare the row's own kind. at() throws for a value beyond the table.
constexpr std::array kRows{
    KindRow{FeedbackState::Kind::Bug, "Bug", "ladybug",
            "What happened, and what did you expect? Steps to make it happen again help a lot."},
    KindRow{FeedbackState::Kind::Feedback, "Feedback", "bubble.left.and.text.bubble.right",
            "What do you like, and what gets in your way?"},
    KindRow{FeedbackState::Kind::Idea, "Idea", "lightbulb", "What should Halvane do next?"},
};

const KindRow& row(FeedbackState::Kind kind) { return kRows.at(std::size_t(kind)); }

} // namespace

FeedbackState::FeedbackState(FeedbackHandOff& handOff, Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_handOff(handOff)
    , m_defaults(defaults)
{
}

FeedbackForm* FeedbackState::newForm(QObject* owner)
{
    // The owner becomes the QObject parent and deletes the form with itself; with a null owner,
    // deletion falls to the caller.
    auto* form = new FeedbackForm(m_defaults, owner);
    form->setState(this);
    return form;
}

void FeedbackState::setKind(Kind kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

QString FeedbackState::raw(Kind kind) { return QString::fromLatin1(row(kind).raw); }

std::optional<FeedbackState::Kind> FeedbackState::fromRaw(const QString& raw)
{
    // The match is exact and case-sensitive: "Bug" is found, "bug" gives nothing.
    for (const KindRow& r : kRows)
        if (raw == QLatin1String(r.raw))
            return r.kind;
    return std::nullopt;
}

QString FeedbackState::symbol(Kind kind) { return QString::fromLatin1(row(kind).symbol); }

QString FeedbackState::prompt(Kind kind) { return QString::fromUtf8(row(kind).prompt); }

QString FeedbackState::title(Kind kind)
{
    return kind == Kind::Bug ? QStringLiteral("Report a bug") : QStringLiteral("Send feedback");
}

QString FeedbackState::sendTitle(Kind kind)
{
    return kind == Kind::Bug ? QStringLiteral("Send Report") : QStringLiteral("Send");
}
