#pragma once

#include <QObject>
#include <QString>

// The Agents tab's view of the hook installers: which hooks are in place, and the four
// installs it offers. Every question reads the files again; every install answers with the
// failure's sentence, or an empty text when it worked. The questions are virtual so a render
// can show the tab as it is on a set-up machine. Main thread only.
class AgentSetup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE virtual bool claudeHooks() const; // the Claude Code settings name our hook
    Q_INVOKABLE virtual QString codexStatus() const; // "installed", "notInstalled" or "conflict"
    Q_INVOKABLE virtual bool openCodeInstalled() const; // our plug-in is in OpenCode's plug-in folder
    Q_INVOKABLE virtual bool openCodeFolderExists() const; // OpenCode's configuration folder exists
    Q_INVOKABLE virtual bool claudeNeedsUpgrade() const;

    Q_INVOKABLE QString installClaude();
    Q_INVOKABLE QString installCodex(); // chained: a notify command of the user's own stays
    Q_INVOKABLE QString installOpenCode();
    Q_INVOKABLE QString upgradeClaude();
};
