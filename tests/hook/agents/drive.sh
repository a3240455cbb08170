#!/usr/bin/env bash
# Drives a coding agent offline with a recording stand-in of the hook tool, the way the suite
# drives the agents with the real tool: in a temp HOME, in network, process and mount
# namespaces of its own (only loopback, next to the loopback stand-in of the model API), asked
# to make a file with a shell command and to finish. Its hook files or plugin start recording-hook.py where the installed
# tool would be; the run passes when the recorded runs are exactly the agent's "needs you" and
# "done" runs and its own log shows them run (and exit 0, where it records that).
# Usage: drive.sh NAME, one of: droid kilo pi cline. Exits 77 when the agent is not in the
# agents' cache (scripts/agents.sh) or the namespaces cannot be made here, or 1 there on CI.
# BELLWICK_DRIVE_KEEP=1 keeps the temp HOME.
set -uo pipefail
name=${1:?usage: drive.sh droid|kilo|pi|cline}
here=$(cd "$(dirname "$0")" && pwd)
cache=${BELLWICK_AGENTS_CACHE:-$HOME/.cache/bellwick-agents}
port=18080
standin=http://127.0.0.1:$port/v1

home=$(mktemp -d "${TMPDIR:-/tmp}/bellwick-drive-$name.XXXXXX")
cleanup() {
  tmux -S "$home/tmux.socket" kill-server 2>/dev/null
  if [[ ${BELLWICK_DRIVE_KEEP:-} == 1 ]]; then echo "kept $home"; else rm -rf "$home"; fi
}
trap cleanup EXIT
mkdir -p "$home/project" "$home/.bellwick/bin" "$home/.config" "$home/.local/share"
tool=$home/.bellwick/bin/bellwick-hook
cp "$here/recording-hook.py" "$tool"
runs=$home/.bellwick/bin/runs.jsonl
# The command text the installers write: the quoted tool, then the agent and event words.
command_for() { printf '\\"%s\\" %s %s' "$tool" "$1" "$2"; }
# The tool as a JavaScript string literal.
tool_js=$(python3 -c 'import json, sys; print(json.dumps(sys.argv[1]))' "$tool")

# Each agent: binary and needs (inside the cache), its files (setup), environment, arguments;
# whether it runs in its terminal interface, and the keys that approve there once its "needs
# you" run is recorded; the runs it must record, in order; its own log (under HOME, empty: its
# output) and what it must hold.
needs=() env=() args=() terminal=0 keys="" log="" logged=()
case $name in
droid)
  # Airgap mode runs without a Factory login; a folder already trusted runs hooks at once.
  binary=droid/node_modules/droid/bin/droid
  setup() {
    mkdir -p "$home/.factory"
    cat >"$home/.factory/settings.json" <<EOF
{"customModels": [{"model": "stand-in", "displayName": "Stand-in", "baseUrl": "$standin",
  "apiKey": "dummy", "provider": "generic-chat-completion-api", "maxOutputTokens": 4096}],
 "trustedFolders": {"$home/project": {"trustedAt": "2026-01-01T00:00:00.000Z"}}}
EOF
    cat >"$home/.factory/hooks.json" <<EOF
{"Notification": [{"hooks": [{"type": "command", "command": "$(command_for droid notification)"}]}],
 "Stop": [{"hooks": [{"type": "command", "command": "$(command_for droid "done")"}]}]}
EOF
  }
  env=(FACTORY_AIRGAP_ENABLED=1 STANDIN_TOOL=Execute
    'STANDIN_TOOL_ARGS={"riskLevelReason": "Creates one empty file", "riskLevel": "low"}')
  args=(-m custom:stand-in "make the file")
  terminal=1 keys=Enter
  expected=("droid notification" "droid done")
  log=.factory/logs/droid-log-single.log
  logged=('[Hooks] Hook execution completed | Context: {"name":"Notification"'
    '[Hooks] Hook execution completed | Context: {"name":"Stop"')
  # Every hook command it ran, each with its exit status.
  exits='\[Hooks\] Command completed | Context: \{"exitCode":[0-9-]*'
  ;;
kilo)
  # A plugin like OpenCode's. Offline it cannot fetch the helper package that a plugin folder
  # asks for; with the package, its manifest and its lock file in place it does not try.
  binary=kilo/node_modules/@kilocode/cli-linux-x64/bin/kilo
  needs=(kilo-plugin/node_modules/@kilocode/plugin)
  setup() {
    local config=$home/.config/kilo
    mkdir -p "$config/plugins"
    cp -a "$cache/kilo-plugin/node_modules" "$cache/kilo-plugin/package.json" \
      "$cache/kilo-plugin/package-lock.json" "$config/"
    cat >"$config/kilo.json" <<EOF
{"model": "standin/stand-in", "autoupdate": false, "share": "disabled",
 "permission": {"bash": "ask", "edit": "ask"},
 "provider": {"standin": {"npm": "@ai-sdk/openai-compatible", "name": "Stand-in",
   "options": {"baseURL": "$standin", "apiKey": "dummy"}, "models": {"stand-in": {"name": "Stand-in"}}}}}
EOF
    cat >"$config/plugins/bellwick.js" <<EOF
import { spawn } from "node:child_process";

function signal(event, payload) {
  const child = spawn($tool_js, ["kilo", event], { detached: true, stdio: ["pipe", "ignore", "ignore"] });
  child.on("error", () => {});
  child.stdin.end(JSON.stringify(payload));
  child.unref();
}

export const BellwickPlugin = async () => {
  const subagents = new Set();
  return {
    event: async ({ event }) => {
      const properties = (event && event.properties) || {};
      switch (event && event.type) {
        case "session.created":
        case "session.updated":
          if (properties.info && properties.info.parentID) subagents.add(properties.info.id);
          break;
        case "permission.asked":
        case "question.asked":
          signal("needs_you", event);
          break;
        case "session.idle":
          if (!subagents.has(properties.sessionID)) signal("done", event);
          break;
      }
    },
  };
};
EOF
  }
  env=(KILO_DISABLE_MODELS_FETCH=1 KILO_DISABLE_AUTOUPDATE=1 KILO_DISABLE_DEFAULT_PLUGINS=1)
  args=(--prompt "make the file")
  terminal=1 keys=Enter
  expected=("kilo needs_you" "kilo done")
  # The plugin starts the tool detached, so Kilo never learns how it ended.
  log=.local/share/kilo/log/opencode.log
  logged=("message=asking" "permission=bash" 'message="exiting loop"')
  ;;
pi)
  # pi has no permission prompts; an extension hears the end of each prompt's run.
  binary=pi/node_modules/.bin/pi
  setup() {
    mkdir -p "$home/.pi/agent/extensions"
    cat >"$home/.pi/agent/models.json" <<EOF
{"providers": {"standin": {"baseUrl": "$standin", "api": "openai-completions", "apiKey": "dummy",
  "compat": {"supportsDeveloperRole": false, "supportsReasoningEffort": false},
  "models": [{"id": "stand-in"}]}}}
EOF
    cat >"$home/.pi/agent/extensions/bellwick.js" <<EOF
import { spawn } from "node:child_process";

export default function (pi) {
  pi.on("agent_end", (event) =>
    new Promise((resolve) => {
      const last = (event.messages || []).filter((m) => m.role === "assistant").pop();
      const child = spawn($tool_js, ["pi", "done"], { stdio: ["pipe", "ignore", "ignore"] });
      child.on("error", (error) => { console.error("bellwick-hook pi done failed: " + error.message); resolve(); });
      child.on("exit", (code) => { console.error("bellwick-hook pi done exited " + code); resolve(); });
      child.stdin.end(JSON.stringify({ stopReason: last && last.stopReason, messages: (event.messages || []).length }));
    }));
}
EOF
  }
  env=(PI_OFFLINE=1 PI_SKIP_VERSION_CHECK=1 PI_TELEMETRY=0)
  args=(-p --provider standin --model stand-in "make the file")
  expected=("pi done")
  # Without a log of its own for extensions, the extension reports on its standard error.
  logged=("bellwick-hook pi done exited 0")
  ;;
cline)
  # A hook is an executable named after its event in a hooks folder; without a needs-you event,
  # only "done". It starts hooks detached, and logs how one ended only while it is still up:
  # its terminal interface, which runs the tools without asking by default.
  binary=cline/node_modules/@cline/cli-linux-x64/bin/cline
  setup() {
    mkdir -p "$home/.cline/hooks"
    # Its own command configures the provider, as a user would.
    env -i PATH="$path" HOME="$home" unshare -n "$cache/$binary" auth -p openai-compatible \
      -k dummy -m stand-in -b "$standin" >"$home/auth.log" 2>&1
    printf '#!/bin/sh\nexec %s cline done\n' "${tool@Q}" >"$home/.cline/hooks/TaskComplete"
    chmod 755 "$home/.cline/hooks/TaskComplete"
  }
  env=(STANDIN_TOOL=run_commands 'STANDIN_TOOL_ARGS={"commands": ["touch made-by-agent"]}')
  args=(--tui "make the file")
  terminal=1
  expected=("cline done")
  log=.cline/data/logs/cline.log
  logged=('"event":"hooks.detached_runtime"' '"hookName":"agent_end","durationMs":')
  exits='"hookName":"agent_end","durationMs":[0-9]*,"exitCode":[0-9-]*'
  ;;
*)
  echo "drive.sh: no agent named $name" >&2
  exit 2
  ;;
esac

# Why it cannot run here: a skip, or on CI (CI=true) a failure, as for the served agents.
cannot_run() {
  echo "drive.sh: $1"
  if [[ ${CI:-} == true && ${BELLWICK_ALLOW_AGENT_SKIP:-} != 1 ]]; then
    echo "drive.sh: CI=true: the real agents must run; BELLWICK_ALLOW_AGENT_SKIP=1 lets them skip"
    exit 1
  fi
  exit 77
}
for part in "$binary" "${needs[@]}"; do
  # What scripts/agents.sh found wrong with it: not installed, or the pinned Node too old.
  unusable=$cache/${part%%/*}/.unusable
  [[ -s $unusable ]] && cannot_run "${part%%/*}: $(head -1 "$unusable")"
  [[ -e $cache/$part ]] || cannot_run "$name is not in $cache (scripts/agents.sh)"
done
node_bin=$cache/node/bin
[[ -x $node_bin/node ]] || cannot_run "the pinned Node is not in $node_bin (scripts/agents.sh)"
unshare -n -p -f -m --mount-proc --kill-child true 2>/dev/null ||
  cannot_run "cannot make network, process and mount namespaces here (unshare -n -p -m)"
((terminal)) && ! command -v tmux >/dev/null && cannot_run "needs tmux for $name's terminal interface"
# The pinned Node before the system's, which may be too old for the agents.
path=$node_bin:/usr/local/bin:/usr/bin:/bin
setup

run=(timeout 150 unshare -n -p -f -m --mount-proc --kill-child "$here/offline.sh" "$port")
# The keys are sent here, not by the terminal script: a question may take a moment to show
# after its hook ran, and keys sent before it land in the prompt.
((terminal)) && run+=("$here/interactive.sh" "$home/tmux.socket" "$runs" "" "")
(
  cd "$home/project" &&
    exec env -i PATH="$path" HOME="$home" TERM=xterm-256color \
      XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
      STANDIN_LOG="$home/standin.log" "${env[@]}" \
      "${run[@]}" "$cache/$binary" "${args[@]}"
) </dev/null >"$home/agent-output.log" 2>&1 &
agent=$!

recorded() {
  [[ -f $runs ]] || return 0
  python3 -c 'import json, sys
for line in open(sys.argv[1]):
    print(" ".join(json.loads(line)["argv"]))' "$runs"
}
own_log() { if [[ -n $log ]]; then cat "$home/$log" 2>/dev/null; else cat "$home/agent-output.log"; fi; }
lacking() {
  for line in "${logged[@]}"; do own_log | grep -qF -- "$line" || echo "$line"; done
}
status=0
if ((terminal)); then
  # A terminal interface stays up: its turn has ended once the last expected run is recorded
  # and its log holds all it must (it may write the log late: it is not ended before). Until
  # then, once the first run (its question) is recorded, the keys go again every two seconds.
  for tick in $(seq 1500); do
    got=$(recorded)
    grep -qxF -- "${expected[-1]}" <<<"$got" && [[ -z $(lacking) ]] && break
    kill -0 "$agent" 2>/dev/null || break
    if [[ -n $keys ]] && ((tick % 20 == 0)) && grep -qxF -- "${expected[0]}" <<<"$got" &&
      ! grep -qxF -- "${expected[-1]}" <<<"$got"; then
      tmux -S "$home/tmux.socket" send-keys $keys
    fi
    sleep 0.1
  done
  sleep 1 # lets a stray extra run show
  while kill -0 "$agent" 2>/dev/null; do
    tmux -S "$home/tmux.socket" kill-server 2>/dev/null
    sleep 0.1
  done
  wait "$agent"
else
  wait "$agent"
  status=$?
fi

failed=()
[[ $status == 0 ]] || failed+=("$name exited $status")
got=$(recorded)
want=$(printf '%s\n' "${expected[@]}")
[[ $got == "$want" ]] || failed+=("recorded runs: [${got//$'\n'/, }], expected [${want//$'\n'/, }]")
while IFS= read -r line; do
  [[ -z $line ]] || failed+=("its log lacks: $line")
done <<<"$(lacking)"
if [[ -n ${exits:-} ]]; then
  statuses=$(own_log | grep -oE -- "$exits" | grep -oE -- '-?[0-9]+$' | sort -u | tr '\n' ' ')
  [[ $statuses == "0 " ]] || failed+=("hook exit statuses in its log: ${statuses:-none}")
fi

echo "$name: recorded runs"
[[ -f $runs ]] && cat "$runs"
if ((${#failed[@]})); then
  printf 'FAILED: %s\n' "${failed[@]}"
  echo "--- output"
  tail -40 "$home/agent-output.log"
  echo "--- its log"
  own_log | tail -40
  exit 1
fi
echo "$name: passed"
