/*
 * Builds the diagnostic report as a list of lines: the machine's lines first, then the app's when
 * its facts are given, and the uptime line last. appFacts() gathers values from the stores, the
 * saved packs and the agents' setup, while report() only formats what it is handed, so its caller
 * supplies both the launch time and the current time.
 */
#include "Onboarding/Diagnostics.h"

#include "Agents/AgentStore.h"
#include "Agents/Hooks/OpenCodePlugin.h"
#include "Support/BraskVersion.h"
#include "Custom/CustomWidgetStore.h"
#include "Notch/NotchModel.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace Diagnostics {

namespace {

const QString kDot = QStringLiteral(" \u00B7 ");

QString yesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

QStringList machineHead(const SystemInfo::Snapshot& m)
{
    QString system = QStringLiteral("Linux ") + m.kernelRelease;
    if (!m.osName.isEmpty())
        system += kDot + m.osName;
    // The architecture stands in when the processor has no name, so the field isn't left blank.
    const QString processor = m.processor.isEmpty() ? m.architecture : m.processor;
    // Shifting by 30 divides by 2^30 and drops the remainder: a machine that reports 15.6 GiB
    // reads "15 GB".
    return {
        QStringLiteral("Halvane %1 (%2)").arg(version(), build()),
        system,
        QStringLiteral("Computer ") + m.model + kDot + processor + kDot + QString::number(m.memoryBytes >> 30)
            + QStringLiteral(" GB"),
        QStringLiteral("Displays %1 (notch: no)").arg(m.screens),
        QStringLiteral("Locale ") + m.locale,
    };
}

QStringList appLines(const AppFacts& a)
{
    QStringList packs;
    for (Pack pack : a.packs)
        packs << Packs::title(pack);
    // Sorted by title, so the line doesn't depend on the order in which the set yields its packs.
    std::sort(packs.begin(), packs.end());
    return {
        QStringLiteral("Tabs ") + a.tabs.join(QStringLiteral(", ")),
        QStringLiteral("Custom widgets %1").arg(a.customWidgets),
        QStringLiteral("Packs ") + packs.join(QStringLiteral(", ")),
        QStringLiteral("Agents connected: Claude %1, Codex %2, Cursor %3, OpenCode %4")
            .arg(yesNo(a.claude), yesNo(a.codex.kind == HookInstaller::CodexStatus::Kind::installed),
                 yesNo(a.cursor), yesNo(a.openCode)),
        QStringLiteral("Live agent sessions %1").arg(a.liveSessions),
        // No updater runs here, so no check is ever recorded.
        QStringLiteral("Updates: last checked never"),
    };
}

} // namespace

QDateTime launchedAt()
{
    // A function-local static is initialised once, even with several threads calling, and later
    // calls return that same moment.
    static const QDateTime first = QDateTime::currentDateTime();
    return first;
}

QString version()
{
    const QString text = BraskVersion::text();
    return text.isEmpty() ? QStringLiteral("dev") : text;
}

QString build() { return QStringLiteral("0"); }

AppFacts appFacts(const Defaults& defaults, const NotchModel& model, const CustomWidgetStore& widgets, const AgentStore& agents)
{
    AppFacts a;
    const QSet<QString> hidden = model.hiddenTabs();
    for (const NotchTab& tab : model.ordered(NotchTab::builtIns()))
        if (!hidden.contains(tab.key()))
            a.tabs << tab.title();
    a.customWidgets = int(widgets.widgets().size());
    a.packs = Packs::saved(defaults);
    a.claude = HookInstaller::claudeInstalled();
    // The whole status is kept here; appLines() prints "yes" for the kind `installed` alone, so
    // any other kind reads "no".
    a.codex = HookInstaller::codexStatus();
    a.cursor = HookInstaller::cursorInstalled();
    // Judged by the plugin file's existence alone; its content isn't read.
    a.openCode = QFileInfo::exists(OpenCodePlugin::pluginFile());
    a.liveSessions = int(agents.sessions().size());
    return a;
}

QString report(const SystemInfo::Snapshot& machine, const std::optional<AppFacts>& app, const QDateTime& launched,
               const QDateTime& now)
{
    QStringList lines = machineHead(machine);
    if (app)
        lines << appLines(*app);
    // Both figures drop the started unit: 7,199 seconds of uptime read "1 h", and 119,999 ms since
    // launch read "1 min".
    const auto hours = qint64(std::trunc(machine.uptimeSeconds / 3600.0));
    const auto minutes = qint64(std::trunc(double(launched.msecsTo(now)) / 1000.0 / 60.0));
    lines << QStringLiteral("Uptime %1 h").arg(hours) + kDot + QStringLiteral("app running %1 min").arg(minutes);
    return lines.join(QLatin1Char('\n'));
}

} // namespace Diagnostics
