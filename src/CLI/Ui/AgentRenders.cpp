/*
 * Draws sample agent rows into a picture, and prints a text line for each answer or logo so those
 * can be read without opening it. `sample` builds a session, the two render functions fill in what
 * their view needs, and `write` turns the result into a picture and an exit status. The sessions
 * reach the view as properties, while the store handed over beside them is newly made and given no
 * sessions here.
 */
#include "CLI/Ui/AgentRenders.h"

#include "Agents/AgentLogos.h"
#include "Agents/AgentSessionList.h"
#include "Agents/AgentStore.h"
#include "Agents/PendingPermission.h"
#include "CLI/Ui/Snapshot.h"
#include "Notch/NotchGeometry.h"
#include "Views/OffscreenRenderer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace BraskCLI {

namespace {

// Both the sessions' folder and the base given to `detailFor`, so the sample paths lie inside the
// project they belong to.
const QString kDemo = QStringLiteral("/home/x/demo");

// Drawn as the other renders are: at the open notch's width (the rows as wide as they are
// there), two pixels a point, on black. Read when drawn, as every reader of the geometry does.
int width() { return int(NotchGeometry::openWidth()); }

// Only the store's address goes into the options, so the caller's store must live until the
// snapshot is done. A snapshot that fails becomes status 1.
int write(const QString& view, int height, const QVariantMap& properties, AgentStore& store, const QString& file)
{
    OffscreenRenderer::Options options;
    options.properties = properties;
    options.singletons = {&store};
    return snapshot(OffscreenRenderer::view(view), {width(), height}, options, file, false) ? 0 : 1;
}

AgentSession sample(const QString& id, AgentKind kind, AgentState state, const QString& cwd, const QString& message)
{
    // One reading of the clock serves creation, last update and start of the state, so the three
    // can't differ by the time between calls.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    AgentSession s = AgentSession::created(kind, id, now);
    s.id = id;
    s.cwd = cwd;
    s.state = state;
    s.message = message;
    s.viaHooks = true;
    s.seen = false;
    s.updated = now;
    s.stateSince = now;
    return s;
}

} // namespace

int renderApproval(const Args& args)
{
    if (args.positional.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask _render-approval FILE.png"));
        return 2;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // This one object gives r1 both its label and its compact JSON text, so what the row shows and
    // what the printed answers draw on agree.
    const QJsonObject suggestion{
        {"type", "addRules"},
        {"rules", QJsonArray{QJsonObject{{"toolName", "Bash"}, {"ruleContent", "git push:*"}}}},
        {"behavior", "allow"},
        {"destination", "localSettings"},
    };
    const QJsonObject bashInput{{"command", "git push --force origin main"}};
    // The values are taken by position: id, tool, detail, the suggestion's label and JSON, time,
    // input, then two left empty. A change in that order has to be followed here and in r2.
    PendingPermission r1{"r1", "Bash", PendingPermission::detailFor("Bash", bashInput, kDemo),
                         PendingPermission::label(suggestion),
                         QString::fromUtf8(QJsonDocument(suggestion).toJson(QJsonDocument::Compact)), now, bashInput,
                         std::nullopt, std::nullopt};
    // Four lines become eight, with the first and last unchanged, so the sample edit has kept,
    // removed and added lines.
    const QJsonObject editInput{
        {"file_path", kDemo + "/src/webhooks.ts"},
        {"old_string", "export async function deliver(hook: Hook) {\n  const res = await fetch(hook.url, opts)\n  return res.ok\n}"},
        {"new_string", "export async function deliver(hook: Hook) {\n  for (let i = 0; i < 3; i++) {\n    const res = await "
                       "fetch(hook.url, opts)\n    if (res.ok) return true\n    await sleep(2 ** i * 500)\n  }\n  return false\n}"},
    };
    // No suggestion here, so the label and its JSON are both empty; the picture thus shows a
    // request with one and a request without.
    PendingPermission r2{"r2", "Edit", PendingPermission::detailFor("Edit", editInput, kDemo), std::nullopt, std::nullopt,
                         now, editInput, std::nullopt, std::nullopt};
    const QList<std::pair<QString, AgentStore::Answer>> answers{
        {"allow", AgentStore::Answer::allow}, {"always", AgentStore::Answer::always}, {"deny", AgentStore::Answer::deny}};
    // Printed from r1 because it carries a suggestion, which r2 lacks. This comes before the
    // drawing, so the answers are printed even if the picture fails.
    for (const auto& [word, answer] : answers)
        print(word + QStringLiteral(": ") + QString::fromUtf8(AgentStore::decisionJSON(answer, r1)));

    AgentSession a = sample("a", AgentKind::claude, AgentState::needsApproval, kDemo,
                            "Wants to use Bash: git push --force origin main");
    a.pending = r1;
    AgentSession b = sample("b", AgentKind::claude, AgentState::needsApproval, kDemo, "Wants to use Edit webhooks.ts");
    b.pending = r2;
    AgentStore store;
    return write("Agents/ApprovalSamples", 470,
                 {{"first", QVariant::fromValue(a)}, {"second", QVariant::fromValue(b)}},
                 store, args.positional.first());
}

int renderLogos(const Args& args)
{
    if (args.positional.isEmpty()) {
        BraskCLI::fail(QStringLiteral("Usage: brask _render-logos FILE.png"));
        return 2;
    }
    const QList<std::pair<AgentKind, QString>> kinds{{AgentKind::claude, "/home/x/notch"},
                                                     {AgentKind::codex, "/home/x/api"},
                                                     {AgentKind::opencode, "/home/x/site"}};
    QVariantList sessions;
    for (const auto& [kind, folder] : kinds) {
        // There may be no logo for a kind, so that is tested first; the next test reads through
        // it.
        const auto logo = AgentLogos::logo(kind);
        print(raw(kind) + QStringLiteral(": ")
              + (!logo                     ? QStringLiteral("none (fallback)")
                     : logo->templateImage ? QStringLiteral("template mark")
                                           : QStringLiteral("colour mark")));
        // The kind's raw name doubles as the session id, which keeps the three ids distinct. Codex
        // is shown as done and the other two as working, so both states appear in one picture.
        sessions << QVariant::fromValue(sample(raw(kind), kind,
                                               kind == AgentKind::codex ? AgentState::done : AgentState::working,
                                               folder, "Running Bash"));
    }
    AgentStore store;
    return write("Agents/LogoSamples", 250, {{"sessions", sessions}}, store, args.positional.first());
}

} // namespace BraskCLI
