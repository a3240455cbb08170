#!/usr/bin/env bash
# Sets up Bellwick as an installed application and starts it: builds the Debian package,
# installs it with apt (through sudo when not root), and starts /usr/bin/bellwick. The menu
# entry, `bellwick --help`, `man bellwick` and the login item then all point at the installed
# program. A later run builds the package again and upgrades the installed one in place; a
# Bellwick already running is asked to quit first, so the new one takes its place.
# scripts/dev-run.sh starts the build tree instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset package >/dev/null
cmake --build --preset package
out=build/package/deb
rm -rf "$out"
if ! cpack --config build/package/CPackConfig.cmake -B "$out" >build/package/cpack.log 2>&1; then
  cat build/package/cpack.log >&2
  exit 1
fi
debs=("$out"/bellwick_*_amd64.deb)

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
# --reinstall: a rebuild of the same version still replaces the installed files.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall \
  "$(realpath "${debs[0]}")"

# The running one would only be asked to reopen: end it the orderly way (SIGTERM saves its
# settings) and wait until it has let go of its name.
name=com.bellwick.Bellwick
if [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]] && command -v dbus-send >/dev/null &&
  pid=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null); then
  pid=${pid##* }
  echo "Asking the running Bellwick ($pid) to quit"
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.NameHasOwner "string:$name" 2>/dev/null | grep -q 'boolean true' || break
    sleep 0.1
  done
fi
echo "Installed $(/usr/bin/bellwick --version | head -1); starting /usr/bin/bellwick"
exec /usr/bin/bellwick "$@"
