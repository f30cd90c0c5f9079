/*
 * Decides which permission rows the chosen packs call for, reads whether each one is granted, and
 * carries out the request behind a row's button. The packs and the session feed items(), whose ids
 * are then the keys for granted(), request() and the text and colour lookups. Grant states are not
 * cached here: the one-second timer and each request end in bump(), whose signal is the cue to ask
 * granted() again. The session may be null, and the branches that use it cope with that.
 */
#include "Onboarding/PermissionsModel.h"

#include "Agents/Hooks/HookInstaller.h"
#include "Onboarding/OnboardingSession.h"
#include "Support/Defaults.h"
#include "Support/Log.h"
#include "Support/Settings/ScreenshotSettings.h"

namespace {

// The id is the key that items(), granted() and request() spell out again as literals, so a
// renamed row has to change in those places too.
struct PermissionRow {
    const char* id;
    const char* symbol;
    QColor tint;
    const char* title;
    const char* why;
};

const QList<PermissionRow>& permissionRows()
{
    static const QList<PermissionRow> table = {
        {"calendar", "calendar", QColor(255, 69, 58), "Calendar", "Your next meetings, with one-click Join"},
        {"reminders", "checklist", QColor(255, 159, 10), "Reminders", "Check off and add reminders from the notch"},
        {"screenshots", "camera.viewfinder", QColor(10, 132, 255), "Screenshots folder",
         "See new screenshots and polish them in a click"},
        {"accessibility", "accessibility", QColor(191, 90, 242), "Accessibility",
         "Paste straight from clipboard history (Super+Shift+V)"},
        {"agents", "terminal", QColor(48, 209, 88), "Coding agents",
         "Claude Code, Codex and Cursor report when they need you"},
    };
    return table;
}

// Scans the table and returns a pointer into it, which stays valid because the table is static and
// const. An unknown id gives null, which the lookups below turn into an empty string or an invalid
// colour.
const PermissionRow* find(const QString& id)
{
    for (const PermissionRow& row : permissionRows())
        if (id == QLatin1String(row.id))
            return &row;
    return nullptr;
}

} // namespace

PermissionsModel::PermissionsModel(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &PermissionsModel::bump);
}

void PermissionsModel::setSession(OnboardingSession* session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit changed();
}

void PermissionsModel::setPacks(const QStringList& raws)
{
    // The parsed sets are compared, not the strings, so a different list that parses to the same
    // packs signals nothing.
    const PackSet packs = Packs::fromRawList(raws);
    if (packs == m_packs)
        return;
    m_packs = packs;
    emit changed();
}

// The order is fixed here, whatever order the packs were given in: Everyday and Work together give
// calendar once, then reminders.
QStringList PermissionsModel::items() const
{
    const auto has = [this](Pack pack) { return m_packs.count(pack) > 0; };
    const PermissionServices* services = m_session ? m_session->permissions() : nullptr;
    QStringList ids;
    if (has(Pack::Everyday) || has(Pack::Work))
        ids << QStringLiteral("calendar");
    if (has(Pack::Work))
        ids << QStringLiteral("reminders");
    if (has(Pack::Creative))
        ids << QStringLiteral("screenshots");
    if (services && services->accessibilityAvailable())
        ids << QStringLiteral("accessibility");
    if (has(Pack::Developer))
        ids << QStringLiteral("agents");
    return ids;
}

void PermissionsModel::setRunning(bool on)
{
    if (on == running())
        return;
    on ? m_timer.start() : m_timer.stop();
    emit runningChanged();
}

bool PermissionsModel::granted(const QString& id) const
{
    if (id == QLatin1String("calendar") || id == QLatin1String("reminders"))
        return true;
    if (id == QLatin1String("screenshots"))
        return m_defaults.get(Settings::screenshotsEnabled);
    if (id == QLatin1String("accessibility")) {
        const PermissionServices* services = m_session ? m_session->permissions() : nullptr;
        return services && services->accessibilityAvailable();
    }
    if (id == QLatin1String("agents")) // Cursor alone never counts
        return HookInstaller::claudeInstalled() // read within the agents' settings bound
            || HookInstaller::codexStatus().kind == HookInstaller::CodexStatus::Kind::installed;
    return false;
}

void PermissionsModel::request(const QString& id)
{
    if (id == QLatin1String("screenshots")) {
        // Without a session or its services the setting is written directly; it is the same one
        // granted() reads.
        if (PermissionServices* services = m_session ? m_session->permissions() : nullptr)
            services->enableScreenshots();
        else
            m_defaults.set(Settings::screenshotsEnabled, true);
    } else if (id == QLatin1String("agents")) {
        // A failure reaches the page through the bump() below, because hookError shares tick's
        // notify signal.
        connectAgents();
    }
    // Calendar and reminders are granted already, and nothing can grant Accessibility: their
    // buttons never show.
    bump();
}

void PermissionsModel::connectAgents()
{
    // Claude Code goes first and decides the outcome: if it fails, its message is kept and neither
    // Codex nor Cursor is tried.
    if (const auto claude = HookInstaller::installClaude(); !claude) {
        m_hookError = claude.error().message;
        return;
    }
    // The other agents are extras: their failures leave the row to what Claude Code gives it.
    if (HookInstaller::codexStatus().kind != HookInstaller::CodexStatus::Kind::installed)
        if (const auto codex = HookInstaller::installCodex(true); !codex)
            Log::line(QStringLiteral("couldn't connect Codex: ") + codex.error().message);
    if (HookInstaller::cursorAvailable() && !HookInstaller::cursorInstalled())
        if (const auto cursor = HookInstaller::installCursor(); !cursor)
            Log::line(QStringLiteral("couldn't connect Cursor: ") + cursor.error().message);
    // Reached whenever Claude Code succeeded, so an error from an earlier attempt goes away even
    // if Codex or Cursor has just failed.
    m_hookError.clear();
}

void PermissionsModel::bump()
{
    ++m_tick;
    emit tickChanged();
}

QString PermissionsModel::title(const QString& id)
{
    const PermissionRow* row = find(id);
    return row ? QString::fromUtf8(row->title) : QString();
}

QString PermissionsModel::why(const QString& id)
{
    const PermissionRow* row = find(id);
    return row ? QString::fromUtf8(row->why) : QString();
}

QString PermissionsModel::symbol(const QString& id)
{
    const PermissionRow* row = find(id);
    return row ? QString::fromLatin1(row->symbol) : QString();
}

QColor PermissionsModel::tint(const QString& id)
{
    const PermissionRow* row = find(id);
    // The calendar row's 255, 69, 58 leaves tintName() as #ffff453a, alpha first.
    return row ? row->tint : QColor();
}
