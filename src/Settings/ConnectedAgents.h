#pragma once

// How many of the four coding agents have our hook or plug-in in place. Every call reads the
// agents' files again: the sidebar, the footer, the header pill and the General overview all ask
// on their own.
namespace ConnectedAgents {

struct Checks {
    bool claude = false; // the Claude Code settings text holds the hook marker anywhere
    bool codex = false; // Codex's notify entry is ours (a conflict is not)
    bool openCode = false; // our plug-in file is in OpenCode's plug-in folder
    bool cursor = false; // Cursor's hooks name ours

    int count() const { return int(claude) + int(codex) + int(openCode) + int(cursor); }
};

Checks check();
int count();

} // namespace ConnectedAgents
