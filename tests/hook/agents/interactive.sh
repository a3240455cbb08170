#!/usr/bin/env bash
# Runs an agent's terminal interface in a tmux server of its own and answers its one question:
# a moment after the agent's log shows it asked, the keys approve. Returns when the server ends
# (the caller kills it once it has seen the turn end); on a question never asked, the screen is
# printed. Usage: interactive.sh SOCKET LOG ASKED KEYS COMMAND... An agent that asks nothing
# has an empty ASKED and KEYS.
set -uo pipefail
socket=$1 log=$2 asked=$3 keys=$4
shift 4
export TERM=xterm-256color
tmux=(tmux -f /dev/null -S "$socket")
trap '"${tmux[@]}" kill-server 2>/dev/null' EXIT
"${tmux[@]}" new-session -d -x 200 -y 50 "$@" || exit 1

until [[ -z $asked ]] || grep -qaF -- "$asked" "$log" 2>/dev/null; do
  if ! "${tmux[@]}" has-session 2>/dev/null; then
    echo "interactive.sh: the agent ended before its log showed: $asked" >&2
    exit 3
  fi
  sleep 0.1
done
# A person reads the question before answering: the "needs you" sound has its time, and the
# turn's end that the answer brings does not cut it off.
if [[ -n $keys ]]; then
  sleep 1
  "${tmux[@]}" send-keys $keys
fi
while "${tmux[@]}" has-session 2>/dev/null; do sleep 0.1; done
