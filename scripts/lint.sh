#!/usr/bin/env bash
# The tree's habits, checked: every C++ file of app, hook, tests and bench formatted as
# .clang-format says, and clean under .clang-tidy's checks and clang's thread-safety analysis
# as BUILD compiles it (default build/release, built already: the checks read its
# compile_commands.json and its generated files).
# Usage: scripts/lint.sh [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build/release}
jobs=${BELLWICK_LINT_JOBS:-$(nproc)}

mapfile -d '' files < <(find app hook tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
echo "clang-format: ${#files[@]} files"
format_status=0
clang-format-14 --dry-run -Werror "${files[@]}" || format_status=1

# The translation units the build compiles from the tree; headers are checked through them.
mapfile -t units < <(python3 -c '
import json, sys
root = sys.argv[2] + "/"
for entry in json.load(open(sys.argv[1])):
    path = entry["file"]
    if path.startswith(root) and path[len(root):].split("/")[0] in ("app", "hook", "tests", "bench"):
        print(path)' "$build/compile_commands.json" "$root" | sort -u)
echo "clang-tidy: ${#units[@]} translation units, $jobs at a time"
logs=$(mktemp -d /tmp/bellwick-lint.XXXXXX)
trap 'rm -rf "$logs"' EXIT
export build root logs
# Fails with its unit, so xargs fails too even when the list of failures cannot be written.
tidy_one() {
  local log ok=0
  log=$logs/$(echo "$1" | tr / _).log
  local start=$SECONDS
  clang-tidy-14 -p "$build" --quiet --warnings-as-errors='*' \
    --header-filter="^$root/(app|hook|tests|bench)/" \
    --extra-arg=-Wthread-safety --extra-arg=-Werror=thread-safety "$1" >"$log" 2>&1 || ok=1
  ((ok == 0)) || echo "${1#"$root"/}" >>"$logs/failed" || true
  echo "$((SECONDS - start)) ${1#"$root"/}" >>"$logs/seconds" || true
  return $ok
}
export -f tidy_one
started=$SECONDS
tidy_status=0
printf '%s\0' "${units[@]}" | xargs -0 -P "$jobs" -n 1 bash -c 'tidy_one "$1"' _ &
workers=$!
# Stopped, no further unit starts; those under way finish within seconds.
trap 'kill "$workers" 2>/dev/null; exit 1' INT TERM
wait "$workers" || tidy_status=1
if ((tidy_status != 0)); then
  # A header's finding shows once per file that includes it: each is printed once.
  cat "$logs"/*.log | grep -E '^/.*: (warning|error): ' | sed "s|^$root/||" | sort -u || true
  echo "clang-tidy failed on $(wc -l <"$logs/failed" 2>/dev/null || echo some) translation units:"
  sed 's/^/  /' "$logs/failed" 2>/dev/null || true
fi
echo "clang-tidy: $((SECONDS - started)) s; the slowest units:"
sort -rn "$logs/seconds" 2>/dev/null | head -5 | sed 's/^/  /'
((format_status == 0 && tidy_status == 0))
