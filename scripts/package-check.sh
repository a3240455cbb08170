#!/usr/bin/env bash
# Builds the Debian package from a release build and checks it as a clean machine would see it:
#   package-check.sh [BUILD_DIR]      (default build/release; needs its test_shell)
# Contents and control fields with dpkg-deb, lintian without errors, every dependency known to
# apt, the unpacked binaries' libraries resolved, the desktop entry valid, and the unpacked
# bellwick started under Xvfb with a private bus and a fake panel until its tray item registers.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build/release}")

work=$(mktemp -d /tmp/bellwick-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
trap 'echo "Package check: FAILED at line $LINENO: $BASH_COMMAND"' ERR

failures=()
fail() {
  echo "package-check: $*" >&2
  failures+=("$1")
}
summary() {
  if ((${#failures[@]} == 0)); then
    echo "Package check: OK: $1"
    exit 0
  fi
  local IFS=';'
  echo "Package check: FAILED (${#failures[@]}): ${failures[*]}"
  exit 1
}

[[ -f "$build/CPackConfig.cmake" ]] || { fail "no CPack configuration in $build"; summary ""; }
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
  summary ""
fi
shopt -s nullglob
debs=("$work"/out/bellwick_*_amd64.deb)
shopt -u nullglob
if ((${#debs[@]} != 1)); then
  fail "expected one bellwick_<version>_amd64.deb, found ${#debs[@]}"
  summary ""
fi
deb=${debs[0]}
name=$(basename "$deb")

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
version=${name#bellwick_}
version=${version%_amd64.deb}
[[ $(field Package) == bellwick ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == amd64 ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Version) == "$version" ]] || fail "Version '$(field Version)' differs from the file name"
depends=$(field Depends)
depends_names=$(awk -v RS='[,|]' 'NF { print $1 }' <<<"$depends")
# shlibdeps ran (the linked libraries are there) and the run-time plugins are declared.
for needed in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libqt6svg6 \
  libpulse0 libsystemd0 libudev1 libflite1; do
  grep -Fxq "$needed" <<<"$depends_names" || fail "Depends lacks $needed"
done

# Every relation names a package apt knows: one of each group's alternatives at least.
relations_known() {
  local label=$1 list=$2 group alt pkg known policy
  [[ -n $list ]] || return 0
  IFS=',' read -ra groups <<<"$list"
  for group in "${groups[@]}"; do
    known=0
    IFS='|' read -ra alts <<<"$group"
    for alt in "${alts[@]}"; do
      pkg=$(awk '{ print $1 }' <<<"$alt")
      pkg=${pkg%%:*}
      policy=$(apt-cache policy "$pkg" 2>/dev/null || true)
      if grep -Eq '^  (Installed|Candidate): [^(]' <<<"$policy"; then
        known=1
        break
      fi
    done
    ((known)) || fail "$label '${group# }' is not in apt-cache policy"
  done
}
relations_known Depends "$depends"
relations_known Recommends "$(field Recommends)"
# Without a colour emoji font the first-run announcement loses its emoji; without Qt's Wayland
# platform the app runs through XWayland.
for recommended in fonts-noto-color-emoji qt6-wayland; do
  grep -Eq "(^|, )$recommended(,|\$)" <<<"$(field Recommends)" || fail "Recommends lacks $recommended"
done

# Debian's own check: errors fail, warnings are shown.
lintian_errors=0
lintian_warnings=0
if ! command -v lintian >/dev/null; then
  fail "lintian is not installed (scripts/deps.sh test)"
else
  lintian_status=0
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
  lintian_errors=$(grep -c '^E: ' "$work/lintian.log" || true)
  lintian_warnings=$(grep -c '^W: ' "$work/lintian.log" || true)
  grep -E '^[EW]: ' "$work/lintian.log" >&2 || true
  ((lintian_status <= 1)) || fail "lintian did not run (status $lintian_status): $(tail -1 "$work/lintian.log")"
  ((lintian_errors == 0)) || fail "lintian reports $lintian_errors errors"
fi
# What `apt install ./bellwick_*.deb` would do on a machine with nothing installed yet: every
# relation, versions included, resolves from the archive's lists.
: >"$work/empty-status"
clean_installs=0
if apt-get install --simulate -q --no-install-recommends -o Dir::State::status="$work/empty-status" \
  "$deb" >"$work/apt.log" 2>&1 && grep -q '^Conf bellwick ' "$work/apt.log"; then
  clean_installs=$(grep -c '^Inst ' "$work/apt.log")
else
  tail -20 "$work/apt.log" >&2
  fail "apt cannot install it on a clean system"
fi

# Contents: exactly these files besides the sound tree, which matches the build's.
dpkg-deb -c "$deb" >"$work/listing"
awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' "$work/listing" | sed 's|^\./|/|' |
  grep -v '/$' | sort >"$work/files"
grep -v '^/usr/share/bellwick/Sounds/' "$work/files" >"$work/other-files" || true
printf '%s\n' /usr/bin/bellwick /usr/libexec/bellwick/bellwick-hook /usr/libexec/bellwick/bellwick-decode \
  /usr/share/applications/bellwick.desktop /usr/share/icons/hicolor/scalable/apps/bellwick.svg \
  /usr/share/doc/bellwick/copyright /usr/share/doc/bellwick/changelog.gz \
  /usr/share/man/man1/bellwick.1.gz /usr/share/lintian/overrides/bellwick |
  sort >"$work/expected-files"
if ! diff -u "$work/expected-files" "$work/other-files" >"$work/files.diff"; then
  cat "$work/files.diff" >&2
  fail "unexpected or missing files"
fi
(cd "$build/share/bellwick" && find Sounds -type f | sed 's|^|/usr/share/bellwick/|' | sort) \
  >"$work/expected-sounds"
grep '^/usr/share/bellwick/Sounds/' "$work/files" >"$work/sounds" || true
[[ -s "$work/expected-sounds" ]] || fail "the build has no sounds in $build/share/bellwick"
cmp -s "$work/expected-sounds" "$work/sounds" || fail "the sound tree differs from the build's"
grep -v '^#' resources/sounds/manifest.tsv | awk -F'\t' 'NF > 2 { print $2 }' | sort -u |
  while IFS= read -r folder; do
    grep -Fq "/usr/share/bellwick/Sounds/$folder/" "$work/sounds" || echo "$folder"
  done >"$work/missing-folders"
if [[ -s "$work/missing-folders" ]]; then
  fail "sound folders missing: $(paste -sd, "$work/missing-folders")"
fi
for exe in ./usr/bin/bellwick ./usr/libexec/bellwick/bellwick-hook ./usr/libexec/bellwick/bellwick-decode; do
  grep -Eq "^-rwxr-xr-x root/root .* $exe\$" "$work/listing" ||
    fail "$exe is not an executable owned by root"
done

# Unpacked into a clean root, as dpkg would lay it out.
unpacked=$work/root
dpkg-deb -x "$deb" "$unpacked"
for exe in usr/bin/bellwick usr/libexec/bellwick/bellwick-hook usr/libexec/bellwick/bellwick-decode; do
  if ! ldd "$unpacked/$exe" >"$work/ldd" 2>&1 || grep -q 'not found' "$work/ldd"; then
    cat "$work/ldd" >&2
    fail "$exe has unresolved libraries"
  fi
done
desktop=$unpacked/usr/share/applications/bellwick.desktop
if ! desktop-file-validate "$desktop" >"$work/desktop.log" 2>&1 ||
  grep -Eq ': (error|warning):' "$work/desktop.log"; then
  cat "$work/desktop.log" >&2
  fail "desktop-file-validate"
fi
# The changelog's latest entry is this version; the manual page names it and reads cleanly.
gzip -dc "$unpacked/usr/share/doc/bellwick/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[[ $changelog_version == "$version" ]] || fail "the changelog's latest entry is $changelog_version, not $version"
manual=$unpacked/usr/share/man/man1/bellwick.1.gz
if ! LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$manual" >"$work/manual.txt" \
  2>"$work/manual.log" || [[ -s $work/manual.log ]]; then
  cat "$work/manual.log" >&2
  fail "the manual page has errors"
fi
for needed in --help --version defaults.json .claude/settings.json .codex/hooks.json \
  "REMOVING BELLWICK"; do
  sed 's/.\x08//g' "$work/manual.txt" | grep -Fq -- "$needed" || fail "the manual page lacks '$needed'"
done

exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[[ -x "$unpacked/usr/bin/$exec_name" ]] || fail "Exec=$exec_name is not in /usr/bin"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f "$unpacked/usr/share/icons/hicolor/scalable/apps/$icon.svg" ]] || fail "Icon=$icon is missing"

# The unpacked program, started as from the menu, registers its tray item.
tests=$build/tests/test_shell
if [[ ! -x $tests ]]; then
  fail "no $tests to start the unpacked program with"
elif ! BELLWICK_INSTALLED_APP="$unpacked/usr/bin/bellwick" "$tests" \
  --gtest_filter='InstalledPackage*' >"$work/run.log" 2>&1; then
  cat "$work/run.log" >&2
  fail "the unpacked bellwick did not run"
elif grep -q '\[  SKIPPED \]' "$work/run.log" || ! grep -q '\[  PASSED  \] 1 test' "$work/run.log"; then
  cat "$work/run.log" >&2
  fail "the start of the unpacked bellwick was not tested"
fi

summary "$name, $(grep -c . "$work/files") files, $(tr ',' '\n' <<<"$depends" | grep -c .) dependencies ($clean_installs packages on a clean system), lintian $lintian_errors errors $lintian_warnings warnings, tray item registered"
