#!/usr/bin/env bash
# Sets up and runs the whole suite: plain and sanitizer builds, short fuzz runs, CTest.
# Starts a private session bus and a PulseAudio daemon with a null sink, and stops them after.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh test
# The real coding agents for their end-to-end tests, and the Node they run on, from the npm
# registry into a cache that later runs reuse. Without them those tests skip, or on CI fail
# (BELLWICK_ALLOW_AGENT_SKIP=1 lets them skip there).
scripts/agents.sh || echo "Some real agents cannot run here; the summary at the end says why"

jobs=$(nproc)
fuzz_seconds=${BELLWICK_FUZZ_SECONDS:-60}

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
if [[ -f tests/fuzz/CMakeLists.txt ]] && ls tests/fuzz/*.cpp >/dev/null 2>&1; then
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
fi

# Services the tests need, private to this run.
runtime=$(mktemp -d /tmp/bellwick-test-env.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$runtime"
}
trap cleanup EXIT INT TERM

source scripts/test-services.sh
start_session_bus "$runtime"
start_pulseaudio "$runtime"
start_pipewire "$runtime"

status=0
# The format and clang-tidy checks (scripts/lint.sh) need only the release build. Niced, they
# take what the fuzzers and the tests leave of the cores; the run's end waits for them.
nice -n 19 scripts/lint.sh build/release >"$runtime/lint.log" 2>&1 &
lint_pid=$!
pids+=("$lint_pid")

# The targets side by side: each runs for its time on the clock, so the run costs one budget.
fuzzers=()
for target in build/fuzz/fuzz/*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  mkdir -p "$runtime/corpus-$name"
  # Seeds, when a target has them, are read but never written to.
  seeds=()
  [[ -d tests/fuzz/seeds/$name ]] && seeds=("tests/fuzz/seeds/$name")
  echo "Fuzzing $name for ${fuzz_seconds}s"
  "$target" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$runtime/corpus-$name" \
    "${seeds[@]}" >"$runtime/$name.log" 2>&1 &
  fuzzers+=("$!:$name")
done
for entry in "${fuzzers[@]}"; do
  name=${entry#*:}
  if ! wait "${entry%%:*}"; then
    tail -50 "$runtime/$name.log"
    echo "Fuzz target $name failed"
    status=1
  fi
done

# The Debian package of the release build: contents, dependencies, and a start of the unpacked
# program until its tray item registers.
scripts/package-check.sh build/release || status=1

# The sanitizer build's tests run last; a summary of what did not run, and why, closes the run.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Each run leaves JUnit results beside its build, for the summary of what did not run.
rm -f build/{release,tsan,dev}/ctest-results.xml
ctest --test-dir build/release -j "$jobs" --repeat until-pass:2 --output-on-failure \
  --output-junit "$root/build/release/ctest-results.xml" || status=1
# One at a time: several instrumented engines at once starve their streams, and the test of
# what reaches the sink then hears dropouts.
echo "ThreadSanitizer build (the audio engine):"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1} \
  ctest --test-dir build/tsan --repeat until-pass:2 --output-on-failure \
  --output-junit "$root/build/tsan/ctest-results.xml" || status=1
echo "Sanitizer build (AddressSanitizer + UBSan):"
ctest --test-dir build/dev -j "$jobs" --repeat until-pass:2 --output-on-failure \
  --output-junit "$root/build/dev/ctest-results.xml" || status=1

echo "Format and clang-tidy over app, hook, tests and bench:"
wait "$lint_pid" || status=1
cat "$runtime/lint.log"

echo "Tests that did not run:"
python3 scripts/skipped-tests.py release="$root/build/release/ctest-results.xml" \
  tsan="$root/build/tsan/ctest-results.xml" dev="$root/build/dev/ctest-results.xml" || status=1
exit $status
