#!/usr/bin/env bash
# Installs the coding agents that the suite drives for real, at pinned versions, from the npm
# registry into a cache that later runs reuse. Prints nothing when the cache is complete.
#   BELLWICK_AGENTS_CACHE  where they go (default ~/.cache/bellwick-agents)
set -euo pipefail

cache=${BELLWICK_AGENTS_CACHE:-$HOME/.cache/bellwick-agents}
# name, npm package@version. OpenCode installs the plugin helper package into every config
# folder that holds plugins; offline it cannot, so the suite brings a copy along.
agents=(
  "gemini @google/gemini-cli@0.72.0"
  "opencode opencode-ai@1.19.5"
  "opencode-plugin @opencode-ai/plugin@1.19.3"
  "qwen @qwen-code/qwen-code@0.24.4"
  "copilot @github/copilot@1.0.102"
  # Not served yet: tests/hook/agents/drive.sh learns their hook contracts with a recording
  # hook. Kilo's plugin folders want its plugin helper package, as OpenCode's do.
  "droid droid@0.215.0"
  "kilo @kilocode/cli@7.7.7"
  "kilo-plugin @kilocode/plugin@7.3.1"
  "pi @mariozechner/pi-coding-agent@0.73.1"
  "cline cline@3.0.76"
)

if ! command -v npm >/dev/null; then
  echo "npm is missing: the real agents' tests will skip" >&2
  exit 0
fi
mkdir -p "$cache"
for row in "${agents[@]}"; do
  read -r name package <<<"$row"
  dir=$cache/$name
  [[ -f $dir/.installed && $(cat "$dir/.installed") == "$package" ]] && continue
  echo "Installing $package into $dir"
  rm -rf "$dir"
  mkdir -p "$dir"
  if npm install --no-audit --no-fund --loglevel=error --prefix "$dir" "$package" >"$dir.log" 2>&1; then
    echo "$package" >"$dir/.installed"
  else
    tail -5 "$dir.log" >&2
    echo "$package could not be installed: its tests will skip" >&2
  fi
done
