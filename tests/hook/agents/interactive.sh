#!/usr/bin/env bash
# Runs an agent's terminal interface in a tmux server of its own and answers its one question:
# once the agent's log shows it asked, the keys approve; once the log shows the turn ended, the
# server goes. On a time-out the screen is printed.
# Usage: interactive.sh SOCKET LOG ASKED FINISHED KEYS COMMAND...
set -uo pipefail
socket=$1 log=$2 asked=$3 finished=$4 keys=$5
shift 5
export TERM=xterm-256color
tmux=(tmux -f /dev/null -S "$socket")
trap '"${tmux[@]}" kill-server 2>/dev/null' EXIT
"${tmux[@]}" new-session -d -x 200 -y 50 "$@" || exit 1

logged() {
  for _ in $(seq 600); do
    grep -qaF -- "$1" "$log" 2>/dev/null && return 0
    "${tmux[@]}" has-session 2>/dev/null || break
    sleep 0.1
  done
  echo "interactive.sh: the log never showed: $1" >&2
  "${tmux[@]}" capture-pane -p >&2
  return 1
}

logged "$asked" || exit 3
"${tmux[@]}" send-keys $keys
logged "$finished" || exit 4
