#!/usr/bin/env bash
# Runs a command in a network namespace of its own, where only loopback exists, next to the
# loopback stand-in of the model API. Usage: offline.sh PORT COMMAND...
# Call it under `unshare -n`; it refuses to run where another interface is up.
set -uo pipefail
port=$1
shift
ip link set lo up
if ip -o link show up | grep -qv ': lo:'; then
  echo "offline.sh: not in a namespace of its own" >&2
  exit 97
fi
python3 "$(dirname "$0")/standin.py" "$port" 2>"${STANDIN_LOG:-/dev/null}" &
standin=$!
trap 'kill "$standin" 2>/dev/null' EXIT
for _ in $(seq 50); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.1
done
"$@"
