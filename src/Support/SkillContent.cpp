/*
 * Holds a Markdown guide that teaches a coding agent to build Halvane widgets with the `brask`
 * command, and hands it out as bytes. The guide is compiled into the program, so reading it needs
 * no file at run time and a new wording needs a rebuild. A raw string literal holds the text; the
 * first call of markdown() copies it into a QByteArray that lasts for the process, and later calls
 * return that same array. To the compiler the guide is plain characters: editing a limit in it,
 * such as the 2s minimum refresh, changes what an agent is told, not how widgets run.
 */
#include "Support/SkillContent.h"

namespace SkillContent {

namespace {

// Everything between the outer parentheses is kept as it stands, backslashes and line breaks
// included, so a C++ comment written inside would become part of the guide. The SKILL delimiter is
// needed because the scripts contain a closing parenthesis followed by a quote, as after `date
// +%H:%M`, which would end a literal without one. The opening `---` touches the parenthesis
// because front matter has to start on the first line. Figures in the chart example hang together:
// 72 kept points at the sample manifest's 10s refresh span 720 seconds, hence "Last 12m"; at 5m
// they span 360 minutes, hence "Last 6h".
constexpr char text[] = R"SKILL(---
name: halvane-widgets
description: Build, fix or change Halvane widgets, the custom tabs in the Linux notch app Halvane. Use when the user asks for a notch widget, or to show something (a number, list, status, API data, command output) in the notch or the notch panel at the top of the screen, or mentions Halvane or `brask`.
---

# Building Halvane widgets

Halvane shows custom widgets as tabs in its notch panel at the top centre of the screen. **A widget is a folder with a manifest and a script. Whatever the script prints becomes the UI.** No SDK, any language.

You build widgets with the `brask` command. Check your own work before you call it done: validate it, run it, and look at a rendered image of it.

## The loop (always follow it)

1. `brask new <name> --title "Title" --icon <symbol> --refresh 1m` creates `~/.halvane/widgets/<name>/` with `widget.json` and `run.sh`.
2. Write the script in `run.sh`, or point `"entry"` at another executable in the folder.
3. `brask validate <name>` checks the manifest, runs the script once and checks its output. Fix every error it reports, then run it again.
4. `brask preview <name> --png /tmp/<name>.png`, then open the PNG and look at it: plausible numbers, no cut-off text, colours that match the meaning.
5. Tell the user the tab shows up within a few seconds (widget folders hot-reload), and name any secret they still have to set.

Also useful: `brask run <name>` (raw output and the parsed view), `brask list`, `brask help`.

## widget.json

```json
{
  "title": "Memory",
  "icon": "memorychip",
  "entry": "run.sh",
  "refresh": "10s",
  "timeout": 10,
  "secrets": ["GITLAB_TOKEN"]
}
```

- `title` (required): short, it is the tab's name.
- `entry` (required): an executable path relative to the folder. Non-executable files run with zsh.
- `icon`: an SF Symbol name such as `memorychip`, `cpu`, `bolt` or `cloud.sun`; Halvane draws its own icon for it, and validate checks that the name is known.
- `refresh`: like `"30s"`, `"5m"` or `"1h"`. Minimum 2s. Pick the slowest interval that is still useful: 1m–5m for APIs, 5s–30s for local stats.
- `timeout`: seconds the script may take; default 10.
- `secrets`: names of secrets kept in the keyring, passed to the script as environment variables of the same name.

## Output → UI

The script prints to stdout and exits 0. Every field is optional unless marked required.

| Output | Becomes |
|---|---|
| one line | a big stat |
| `key: value` lines | a grid of stat tiles |
| a JSON object with `"type"` | a typed view (below) |

```json
{"type": "stat", "value": "4", "label": "open PRs", "status": "warning"}
{"type": "progress", "label": "Disk", "value": 62, "max": 100, "status": "ok"}
{"type": "stats", "items": [{"label": "CPU", "value": "31%", "status": "ok"}]}
{"type": "list", "items": [{"title": "Fix login", "subtitle": "api", "trailing": "2h", "status": "critical", "url": "https://example.com/1"}]}
{"type": "text", "text": "Deploy frozen until Monday"}
{"type": "chart", "values": [72, 75, 81, 86], "labels": ["13:45", "14:00", "14:15", "14:30"], "unit": "%", "style": "line", "label": "Last 2h", "value": "86%", "min": 0, "max": 100, "status": "ok"}
{"type": "stack", "items": [<1–4 of the views above>], "direction": "vertical"}
```

- stat: `value` is required.
- progress: `value` is required and a number; `max` defaults to 100.
- list: every row needs a `title`.
- chart: `values` is required, numbers, oldest first; `labels` has one label per value and shows on hover; `style` is `line`, `area` or `bar`.

### Combining views: `stack`

A stack holds up to 4 views, top to bottom by default or side by side with `"direction": "horizontal"`. Views inside a stack switch to a compact style on their own: smaller numbers, stat tiles in one row.

```json
{"type": "stack", "items": [
  {"type": "progress", "label": "Memory", "value": 71, "status": "warning"},
  {"type": "stats", "items": [{"label": "Swap", "value": "1.2 GB"}, {"label": "Load", "value": "2.4"}]},
  {"type": "chart", "style": "area", "values": [60, 64, 71], "labels": ["14:00", "14:05", "14:10"], "unit": "%"}
]}
```

The panel is only about 200 points tall: a vertical stack fits one tall view (chart, list or text) plus one or two short ones. Put `"liveActivity"` on the top-level object, never inside a stack, and don't nest stacks.

### Actions: buttons that do something

A click re-runs the same script with `BRASK_ACTION` set to the action's id, plus `BRASK_ITEM` set to the row's id for row actions; then the widget refreshes.

- Row actions appear on hover and need the row's `"id"`; at most 3 actions per row.
- Widget actions sit in the footer: top-level `"actions"`, at most 4, on any view type.
- Fields: `id` (required, a simple word), `title` (required), `icon`, `confirm` (asks for a second click), `"style": "destructive"` (red, also asks twice).
- During an action run the script does the action and prints a small result instead of the view: `{"toast": "Merged #412"}`. Add `"ok": false` for a failure you handled, and `"refresh": false` to skip the re-run. A non-zero exit shows the last stderr line as an error.
- Actions run only when the user clicks. Anything destructive or hard to undo needs `confirm`, and an action never touches more than the clicked item.

```zsh
#!/bin/zsh
if [[ "$BRASK_ACTION" == merge ]]; then
  gh pr merge "$BRASK_ITEM" --squash >/dev/null 2>&1 && echo '{"toast": "Merged"}' || echo '{"toast": "Merge failed", "ok": false}'
  exit 0
fi
gh pr list --json number,title,author --limit 10 | jq '{type: "list", items: [.[] | {id: (.number|tostring), title: .title, subtitle: .author.login, actions: [{id: "merge", title: "Merge", icon: "arrow.merge", confirm: "Merge this PR?"}]}]}'
```

Test without clicking: `brask run <name> --action merge --item 412`. Validate complains when actions are declared but the script never reads `$BRASK_ACTION`.

### Charts need history: keep it in `$BRASK_STATE_DIR`

A script runs once per refresh, so a chart keeps its past values in `$BRASK_STATE_DIR`:

```zsh
#!/bin/zsh
h="$BRASK_STATE_DIR/history.tsv"
v=$(free | awk '/^Mem:/ {printf "%d", ($2 - $7) * 100 / $2}')
printf '%s\t%s\n' "$(date +%H:%M)" "$v" >> "$h"
tail -n 72 "$h" > "$h.tmp" && mv "$h.tmp" "$h"
jq -Rn --arg v "$v%" '[inputs | split("\t")] | {type: "chart", style: "area", unit: "%", label: "Last 12m", value: $v, min: 0, max: 100, values: map(.[1] | tonumber), labels: map(.[0])}' < "$h"
```

Hovering shows a value and its label ("86% · 14:30"), so write labels the way a person would say them, and label the span honestly: refresh 5m × 72 points is "Last 6h". Until there are two points the chart says "Not enough data yet".

Display rules for every view:
- Status words: `ok` (green), `warning` (orange), `critical` (red), `running` (blue), `neutral` (grey). Use them for meaning only, never for decoration.
- A list row with a `url` opens it when clicked. Keep lists to at most 20 rows.
- The panel is about 650 × 200 points: short titles, no paragraphs.
- `"liveActivity": {"left": "<symbol>", "right": "short text", "status": "critical"}` shows something beside the closed notch. Use it only for things worth an interruption, otherwise set it to null; a critical one takes priority over other widgets.

## Environment

- `BRASK_WIDGET_DIR`: the widget's folder (also the working folder).
- `BRASK_STATE_DIR`: a folder that persists between runs, for caches and history.
- PATH starts with the usual tool folders (/usr/local/bin, /usr/bin, /bin, /usr/sbin, /sbin), followed by the PATH Halvane was started with.
- Your shell profile is not loaded: no aliases or variables from it, so call unusual tools by full path (for example `~/.local/bin/tool`).
- The script runs with no standard input and no terminal.

## Secrets

Never hard-code tokens. Declare them in `"secrets"`, read them as environment variables of the same name, and ask the user to run `brask secret set <NAME>` in a terminal: it prompts for the value and stores it in the keyring (Secret Service). Never run it for the user and never ask for a token in the chat. Validate names every secret that is still missing.

## Rules

- Fast: finish well within the timeout; cache slow results in `$BRASK_STATE_DIR`.
- Robust: on failure still print valid output, such as `{"type": "stat", "value": "–", "label": "API down", "status": "warning"}`, and don't exit non-zero for failures you expect.
- Read-only by default: only actions change things.
- Valid JSON: build it with jq or a real language, never by gluing strings together.
- Folder names in kebab-case: `open-prs`, `disk-usage`.

## Recipes

Shell command → number (memory in use as a progress view):

```zsh
#!/bin/zsh
p=$(free | awk '/^Mem:/ {printf "%d", ($2 - $7) * 100 / $2}')
s=ok; (( p > 70 )) && s=warning; (( p > 85 )) && s=critical
live=null; [[ $s == critical ]] && live="{\"left\": \"memorychip\", \"right\": \"$p%\", \"status\": \"critical\"}"
echo "{\"type\": \"progress\", \"label\": \"Memory\", \"value\": $p, \"status\": \"$s\", \"liveActivity\": $live}"
```

REST API with a token → list (declare `"secrets": ["GITLAB_TOKEN"]`):

```zsh
#!/bin/zsh
r=$(curl -sf -m 8 -H "PRIVATE-TOKEN: $GITLAB_TOKEN" "https://gitlab.com/api/v4/merge_requests?state=opened&scope=assigned_to_me") \
  || { echo '{"type": "stat", "value": "–", "label": "GitLab unreachable", "status": "warning"}'; exit 0; }
echo "$r" | jq '{type: "list", items: [.[:20][] | {title: .title, subtitle: .references.full, url: .web_url}]}'
```

Prefer command-line tools the user has already signed in to (`gh`, `glab`): no token to manage.

A plain stats grid:

```zsh
#!/bin/zsh
echo "Load: $(cut -d' ' -f1 /proc/loadavg)"
echo "Uptime: $(uptime -p | sed 's/^up //')"
```

## Linux data sources

| Want | Command |
|---|---|
| memory pressure | `free` (used = total − available), `/proc/pressure/memory` |
| CPU / load | `cut -d' ' -f1-3 /proc/loadavg`, `nproc`, `top -bn1` |
| battery | `cat /sys/class/power_supply/BAT*/capacity` and `…/status` |
| disk | `df -P "$HOME"`: the file system that holds the user's files, not just `/` |
| network | `/proc/net/dev` byte counters (keep the last reading in the state folder), `ip -brief address` |
| Wi-Fi name | `nmcli -t -f active,ssid dev wifi` or `iwgetid -r` |
| processes | `ps -eo pid,pcpu,pmem,comm --sort=-pcpu \| head` |
| apps | `wmctrl -lx` (open windows), `playerctl metadata` (media players over MPRIS) |
| git | `git -C <repo> status --porcelain`, `git log -1 --format=%cr` |
| docker / k8s | `docker ps --format '{{.Names}}\t{{.Status}}'`, `kubectl get pods -o json` |
| calendar / reminders | avoid: Halvane already has a Today tab for them |

## Live activity from anywhere: `brask push`

Scripts, git hooks, CI jobs and agents can show a message beside the notch without a widget:

```sh
brask push --id deploy --icon hammer --text "Deploying api…" --status running --ttl 10m
brask push --id deploy --icon checkmark.circle --text "Deployed" --status ok --ttl 10s
brask push --id deploy --clear
```

## Done means

- `brask validate <name>` passes with no errors.
- You looked at the preview PNG and it reads well.
- You told the user what the widget shows, how often it refreshes, and which `brask secret set <NAME>` commands they still need to run.)SKILL";

} // namespace

// Gives the whole guide, front matter included, as one array shared by all callers. The array is
// built on the first call, and C++ makes that safe when several threads call at once: one builds
// it while the others wait. The reference stays good until the process tears down its statics at
// exit, so a caller can keep it without copying; a caller that needs its own QByteArray can copy
// cheaply, since Qt shares the bytes until one side changes them. There is no failure to handle
// and the result is never empty, because the text is part of the program.
const QByteArray& markdown()
{
    // The length is passed because `text` is an array whose size the compiler knows: sizeof counts
    // the closing zero byte, and the 1 taken off keeps that byte out of the guide. For a literal
    // "abc", sizeof is 4 and 3 bytes are copied. An edit to the guide therefore needs no count to
    // be updated. This holds only while `text` stays an array: declared as a pointer, sizeof would
    // give the pointer's size, 8 on a 64-bit system, and the guide would be cut to its first 7
    // bytes. The size is in bytes, not characters, so a dash or an arrow outside ASCII counts as
    // several in UTF-8.
    static const QByteArray bytes(text, sizeof text - 1);
    // Returning a reference is sound because `bytes` is static; as an ordinary local it would be
    // destroyed on return and leave the caller with a dangling reference. Being const, it can't be
    // altered by one caller for the next. The last byte is the full stop that ends the guide,
    // since the literal closes right after it: whoever appends to these bytes has to add a line
    // break first.
    return bytes;
}

} // namespace SkillContent
