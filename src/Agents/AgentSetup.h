#pragma once

#include <QObject>
#include <QString>

// The Agents tab's view of the hook installers: which hooks are in place, and the four
// installs it offers. Every question reads the files again; every install answers with the
// failure's sentence, or an empty text when it worked. Main thread only.
class AgentSetup final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE bool claudeHooks() const;          // the Claude Code settings name our hook
    Q_INVOKABLE QString codexStatus() const;       // "installed", "notInstalled" or "conflict"
    Q_INVOKABLE bool openCodeInstalled() const;    // our plug-in is in OpenCode's plug-in folder
    Q_INVOKABLE bool openCodeFolderExists() const; // OpenCode's configuration folder exists
    Q_INVOKABLE bool claudeNeedsUpgrade() const;

    Q_INVOKABLE QString installClaude();
    Q_INVOKABLE QString installCodex(); // chained: a notify command of the user's own stays
    Q_INVOKABLE QString installOpenCode();
    Q_INVOKABLE QString upgradeClaude();
};
