#!/usr/bin/env bash
# Turns manifest.tsv into the built-in sound tree:
#   generate.sh MANIFEST OUTDIR      writes OUTDIR/<Folder>/<File> for every clip
#
# Every clip is trimmed of silence, fitted under 2.7 s, brought to one loudness
# (-20 LUFS integrated, as ffmpeg's ebur128 measures it, peaks held at -1.5 dBFS)
# and encoded: mp3 with lame, m4a with ffmpeg's AAC encoder.
#
# Finished clips are kept in a content-addressed cache (BELLWICK_SOUND_CACHE,
# default ~/.cache/bellwick-sounds; empty turns it off) keyed by the clip's resolved
# recipe, this script and the tool versions, so a second build directory copies
# instead of synthesising. Entries unused for 30 days are pruned.
# BELLWICK_SOUND_JOBS caps the parallel jobs (default: nproc).
set -euo pipefail

readonly target_lufs=-20
readonly max_seconds=2.7
readonly rate=44100

die() {
  echo "generate.sh: $*" >&2
  exit 1
}

# Integrated loudness in LUFS; RMS for clips too short to pass the loudness gate.
loudness() {
  local lufs
  lufs=$(ffmpeg -nostdin -hide_banner -i "$1" -af ebur128 -f null - 2>&1 |
    awk '/Summary:/ { s = 1 } s && $1 == "I:" { print $2 }')
  if [[ -z $lufs ]] || awk -v l="$lufs" 'BEGIN { exit !(l < -69) }'; then
    lufs=$(sox "$1" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
  fi
  echo "$lufs"
}

# One clip, from one resolved record: kind, folder, file, then per kind
#   speak: espeak voice, espeak options, sox effects, text
#   synth: channels, sox synth chain (segments split by " ; "), -, -
make_clip() {
  local record=$1 out_root=$2 cache=$3
  local kind folder file a b c text
  IFS=$'\t' read -r kind folder file a b c text <<<"$record"

  local key
  key=$(printf '%s\n%s\n' "$BELLWICK_SOUNDGEN_SALT" "$record" | sha256sum | cut -c1-40)
  local ext=${file##*.}
  local dest="$out_root/$folder/$file"
  local cached="$cache/$key.$ext"
  if [[ -n $cache && -s $cached ]]; then
    cp "$cached" "$dest"
    touch "$cached" 2>/dev/null || true # keeps it from being pruned
    return
  fi

  # Each clip runs in a process of its own, so the exit trap cleans up after failures too.
  work=$(mktemp -d -t bellwick-sound.XXXXXX)
  trap 'rm -rf "$work"' EXIT

  local -a effects=()
  case $kind in
    speak)
      local -a opts
      read -r -a opts <<<"$b"
      printf '%s\n' "$text" >"$work/text.txt"
      espeak-ng -v "$a" "${opts[@]}" -w "$work/raw.wav" -f "$work/text.txt"
      [[ $c != - ]] && read -r -a effects <<<"$c"
      # espeak speaks near full scale; leave room for the voice's effects.
      sox -R -V1 "$work/raw.wav" -r "$rate" -c 1 "$work/fx.wav" gain -8 "${effects[@]}"
      ;;
    synth)
      # Segments separated by " ; " are rendered one by one and played in a row.
      local -a chain segments=()
      local rest=$b segment n=0
      while [[ -n $rest ]]; do
        segment=${rest%% ; *}
        [[ $segment == "$rest" ]] && rest= || rest=${rest#* ; }
        read -r -a chain <<<"$segment"
        n=$((n + 1))
        sox -R -V1 -c "$a" -r "$rate" -n -c 1 "$work/seg$n.wav" "${chain[@]}"
        segments+=("$work/seg$n.wav")
      done
      sox -R -V1 "${segments[@]}" "$work/fx.wav"
      ;;
    *) die "$folder/$file: unknown kind '$kind'" ;;
  esac

  sox -R -V1 "$work/fx.wav" "$work/trim.wav" \
    silence 1 0.01 -48d reverse silence 1 0.01 -48d reverse
  local seconds
  seconds=$(soxi -D "$work/trim.wav")
  if awk -v d="$seconds" -v m="$max_seconds" 'BEGIN { exit !(d > m) }'; then
    local factor
    factor=$(awk -v d="$seconds" -v m="$max_seconds" 'BEGIN { printf "%.3f", d / (m - 0.05) }')
    echo "generate.sh: $folder/$file lasts ${seconds}s, sped up by $factor" >&2
    sox -R -V1 "$work/trim.wav" "$work/fit.wav" tempo -s "$factor"
  else
    mv "$work/trim.wav" "$work/fit.wav"
  fi

  # Level by integrated loudness. The limiter works 10 dB down so nothing clips on the way;
  # the 10 dB come back as far as the peaks allow (-1.5 dBFS), which its overshoot may trim.
  local lufs gain peak
  lufs=$(loudness "$work/fit.wav")
  gain=$(awk -v l="$lufs" -v t="$target_lufs" 'BEGIN { printf "%.2f", t - l - 10 }')
  sox -R -V1 "$work/fit.wav" "$work/level.wav" gain "$gain" \
    compand 0.0001,0.05 -90,-90,-11.5,-11.5,0,-11.4 0 -90 0.0003
  peak=$(sox "$work/level.wav" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
  gain=$(awk -v p="$peak" 'BEGIN { g = -1.5 - p; printf "%.2f", g < 10 ? g : 10 }')
  sox -R -V1 "$work/level.wav" -b 16 "$work/final.wav" gain "$gain" fade q 0.002 -0 0.03 \
    pad 0 0.05

  case $ext in
    mp3) lame --quiet --noreplaygain -m m -b 96 "$work/final.wav" "$work/out.$ext" ;;
    m4a)
      ffmpeg -nostdin -v error -y -i "$work/final.wav" -c:a aac -b:a 96k -map_metadata -1 \
        -fflags +bitexact -flags:a +bitexact "$work/out.$ext"
      ;;
    *) die "$folder/$file: no encoder for .$ext" ;;
  esac

  local encoded
  encoded=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/out.$ext")
  awk -v d="$encoded" 'BEGIN { exit !(d < 3.0) }' || die "$folder/$file: ${encoded}s is too long"

  if [[ -n $cache ]]; then
    # Copy then rename, so a parallel build never sees half a file.
    cp "$work/out.$ext" "$cached.$$.tmp" && mv -f "$cached.$$.tmp" "$cached" || true
  fi
  mv "$work/out.$ext" "$dest"
}

if [[ ${1:-} == --clip ]]; then
  # xargs appends the record after the fixed arguments.
  make_clip "$4" "$2" "$3"
  exit
fi

(($# == 2)) || die "usage: generate.sh MANIFEST OUTDIR"
manifest=$1
out=$2
[[ -r $manifest ]] || die "cannot read $manifest"
for tool in espeak-ng sox soxi lame ffmpeg ffprobe sha256sum; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/deps.sh build installs it)"
done

# Resolve the manifest into one self-contained record per clip.
declare -A voice_name voice_opts voice_fx seen
records=()
lineno=0
while IFS= read -r line || [[ -n $line ]]; do
  lineno=$((lineno + 1))
  [[ -z $line || $line == \#* ]] && continue
  IFS=$'\t' read -r -a f <<<"$line"
  where="$manifest:$lineno"
  case ${f[0]} in
    voice)
      ((${#f[@]} == 5)) || die "$where: voice needs folder, espeak voice, options, effects"
      voice_name[${f[1]}]=${f[2]}
      voice_opts[${f[1]}]=${f[3]}
      voice_fx[${f[1]}]=${f[4]}
      continue
      ;;
    line)
      ((${#f[@]} == 4)) || die "$where: line needs folder, file, text"
      [[ -n ${voice_name[${f[1]}]:-} ]] || die "$where: no voice for folder '${f[1]}'"
      record="speak"$'\t'"${f[1]}"$'\t'"${f[2]}"$'\t'"${voice_name[${f[1]}]}"$'\t'
      record+="${voice_opts[${f[1]}]}"$'\t'"${voice_fx[${f[1]}]}"$'\t'"${f[3]}"
      ;;
    speak)
      ((${#f[@]} == 7)) || die "$where: speak needs folder, file, voice, options, effects, text"
      record=$(printf '%s\t' "${f[@]:0:6}")${f[6]}
      ;;
    synth)
      ((${#f[@]} == 5)) || die "$where: synth needs folder, file, channels, sox chain"
      record=$(printf '%s\t' "${f[@]:0:5}")$'-\t-'
      ;;
    *) die "$where: unknown kind '${f[0]}'" ;;
  esac
  [[ ${f[2]} == *.mp3 || ${f[2]} == *.m4a ]] || die "$where: ${f[2]} is neither .mp3 nor .m4a"
  [[ ${f[1]} != */* && ${f[2]} != */* && ${f[1]} != .* && ${f[2]} != .* ]] ||
    die "$where: folder and file names must be plain names"
  id="${f[1]}/${f[2]}"
  [[ -z ${seen[$id]:-} ]] || die "$where: $id is listed twice"
  seen[$id]=1
  records+=("$record")
done <"$manifest"
((${#records[@]} > 0)) || die "$manifest lists no clips"

versions=$(
  espeak-ng --version
  sox --version
  lame --version | head -n 1
  ffmpeg -version | head -n 1
)
BELLWICK_SOUNDGEN_SALT="$(sha256sum <"$0")$versions"
export BELLWICK_SOUNDGEN_SALT

cache=${BELLWICK_SOUND_CACHE-${XDG_CACHE_HOME:-${HOME:-/nonexistent}/.cache}/bellwick-sounds}
if [[ -n $cache ]] && ! mkdir -p "$cache" 2>/dev/null; then
  echo "generate.sh: cannot use the cache $cache, generating everything" >&2
  cache=
fi

# Build beside the target and swap at the end, so clips dropped from the manifest vanish
# and a failed run leaves the previous tree alone.
partial="$out.partial"
rm -rf "$partial"
mkdir -p "$partial"
for r in "${records[@]}"; do
  IFS=$'\t' read -r _ folder _ <<<"$r"
  mkdir -p "$partial/$folder"
done

jobs=${BELLWICK_SOUND_JOBS:-$(nproc)}
printf '%s\n' "${records[@]}" |
  xargs -d '\n' -P "$jobs" -n 1 bash "$0" --clip "$partial" "$cache" ||
  die "some clips failed"

rm -rf "$out"
mv "$partial" "$out"
if [[ -n $cache ]]; then
  find "$cache" -maxdepth 1 -type f -mtime +30 -delete 2>/dev/null || true
fi
echo "generate.sh: ${#records[@]} clips in $out"
