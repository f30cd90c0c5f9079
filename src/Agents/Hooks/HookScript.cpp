#include "Agents/Hooks/HookScript.h"

#include "Support/AtomicFile.h"
#include "Support/AtomicFileRead.h"
#include "Support/Log.h"
#include "Support/Paths.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace HookScript {

namespace {

// Every hook call of an agent waits for this script, so the common path starts no child
// process: zsh's own modules make the folder, read standard input and rename the file, and
// `$(<file)` reads a file without a fork. Values put into the JSON are escaped; the payload is
// the agent's own JSON, as it is.
constexpr char script[] = R"ZSH(#!/bin/zsh
# Halvane agent hook v6. Installed and updated by Halvane.
# Usage: brask-hook <agent> [json]
#   Claude Code and Codex's hooks send the event JSON on stdin; Codex's notify passes it as the
#   last argument.
# Drops one event into ~/.halvane/events for the notch. For a Claude Code or Codex permission
# request that the notch may answer, waits for the answer and prints it. Always exits 0.

# Whatever the user's .zshenv set, this runs with zsh's own options.
emulate -R zsh

# An agent the Widget Studio runs is no session of the user's.
[[ $HALVANE_STUDIO == 1 ]] && exit 0

root="$HOME/.halvane"
[[ -r $root/app.pid ]] || exit 0
pid="$(<$root/app.pid)"

# Halvane runs when the pid names a live process whose executable is the one that wrote
# app-path, so a stale pid taken over by another program doesn't count. Where /proc can't be
# read, alive is enough.
running() {
  [[ $pid == <1-> ]] && kill -0 $pid 2>/dev/null || return 1
  local -a exe
  zstat -L -A exe +link /proc/$pid/exe 2>/dev/null && [[ -n $exe[1] ]] || return 0
  [[ -r $root/app-path ]] || return 1
  [[ ${exe[1]% (deleted)} == "$(<$root/app-path)" ]]
}

zmodload -F zsh/stat b:zstat 2>/dev/null
running || exit 0

zmodload zsh/datetime
zmodload -F zsh/files b:zf_mkdir b:zf_mv b:zf_rm
umask 077

# A JSON string's contents, in REPLY.
escape() {
  local s=$1 c out
  s=${s//\\/\\\\}
  s=${s//\"/\\\"}
  s=${s//$'\n'/\\n}
  s=${s//$'\r'/\\r}
  s=${s//$'\t'/\\t}
  if [[ $s == *[[:cntrl:]]* ]]; then
    for c in ${(s::)s}; do
      if [[ $c == [[:cntrl:]] ]]; then
        printf -v c '\\u%04x' "'$c"
      fi
      out+=$c
    done
    s=$out
  fi
  REPLY=$s
}

# Node hands its children a socket for standard input, which /dev/stdin can't open; sysread
# reads descriptor 0 whatever it is, and a closed one reads as empty.
agent=${1:-claude}
payload=
if [[ -n $2 ]]; then
  payload=$2
else
  zmodload -F zsh/system b:sysread
  while sysread -s 65536 -i 0 chunk; do payload+=$chunk; done
fi
[[ $payload == *[^[:space:]]* ]] || payload='{}'

# The terminal's window, for bringing it forward: X terminals tell their shell its id.
bundle=${__CFBundleIdentifier:-}
[[ -z $bundle && -n $WINDOWID ]] && bundle="x11:$WINDOWID"

asks='"hook_event_name"[[:space:]]*:[[:space:]]*"PermissionRequest"'
own='"tool_name"[[:space:]]*:[[:space:]]*"(AskUserQuestion|ExitPlanMode)"'
waits=0
[[ ($agent == claude || $agent == codex) && -e $root/answer-from-notch && $payload =~ $asks && ! $payload =~ $own ]] && waits=1

# The process of /proc/$1/stat's parent, in REPLY (empty when it's gone); no child process.
parent_of() {
  local stat
  REPLY=
  [[ -r /proc/$1/stat ]] || return 1
  stat=$(</proc/$1/stat)
  stat=${stat##*) }
  REPLY=${${(s: :)stat}[2]}
}

# The agent that waits for this hook: the first ancestor that isn't the shell that ran the
# command. A request says it, so that the notch can tell when nobody waits for its answer.
waiter=
if (( waits )); then
  waiter=$PPID
  for i in 1 2 3; do
    [[ -r /proc/$waiter/comm && $(</proc/$waiter/comm) == (sh|dash|bash|zsh) ]] || break
    parent_of $waiter && [[ $REPLY == <2-> ]] || break
    waiter=$REPLY
  done
fi

events=$root/events
zf_mkdir -p $events 2>/dev/null
name="${EPOCHREALTIME//[^0-9]/}-$$"
tmp="$events/.$name.tmp"
escape "$agent"; a=$REPLY
escape "$bundle"; b=$REPLY
escape "${TERM_PROGRAM:-}"; t=$REPLY
w=
[[ $waiter == <2-> ]] && w=",\"waiter\":$waiter"
if printf '{"agent":"%s","bundle":"%s","term":"%s"%s,"payload":%s}\n' "$a" "$b" "$t" "$w" "$payload" >$tmp 2>/dev/null; then
  zf_mv -f $tmp $events/$name.json 2>/dev/null
fi

if [[ $agent == cursor && $payload == *'"beforeSubmitPrompt"'* ]]; then
  print -r -- '{"continue":true}'
  exit 0
fi

(( waits )) || exit 0

# Wait for the answer file named after this event; an empty one leaves the decision to the
# agent's own prompt, and so does the end of the wait. Claude Code allows its hook ten minutes.
# Codex gives up on a hook that outlives its timeout (600 s as installed) and must find this one
# gone before then, so that it asks in its own prompt. HALVANE_ANSWER_WAIT (seconds) only
# shortens the wait.
limit=600
[[ $agent == codex ]] && limit=590
[[ $HALVANE_ANSWER_WAIT == <1-> ]] && (( HALVANE_ANSWER_WAIT < limit )) && limit=$HALVANE_ANSWER_WAIT
(( deadline = EPOCHREALTIME + limit ))
zmodload zsh/zselect
answer=$root/answers/$name.json
while (( EPOCHREALTIME < deadline )); do
  if [[ -e $answer ]]; then
    command cat -- $answer
    zf_rm -f $answer
    exit 0
  fi
  running || exit 0
  # Nobody would read the answer once the agent is gone, or once what ran this hook was
  # stopped and it was handed to another parent.
  [[ -z $waiter ]] || kill -0 $waiter 2>/dev/null || exit 0
  parent_of $$ && [[ $REPLY != $PPID ]] && exit 0
  zselect -t 25
done
exit 0
)ZSH";

} // namespace

const QByteArray& contents()
{
    static const QByteArray text(script);
    return text;
}

void install()
{
    const QString path = Paths::hook();
    // Read no further than ours: a longer file isn't ours, and is replaced.
    const auto installed = AtomicFile::read(path, contents().size());
    if (installed && *installed == contents())
        return;
    // The agents' settings, flushed to the disk, name this file: its bytes are on the disk before
    // its name points at them, so a power cut never leaves them naming an empty script. Whatever
    // stood at the name (a link included) is replaced, never written through, and the new file
    // is 0755 whatever the old one was: an agent never finds a script it can't run.
    if (!AtomicFile::replaceName(path, contents(), 0755))
        Log::line(QStringLiteral("failed to install hook script: ") + QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace HookScript
