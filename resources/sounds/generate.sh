#!/usr/bin/env bash
# Turns manifest.tsv into the built-in sound tree:
#   generate.sh MANIFEST OUTDIR      writes OUTDIR/<Folder>/<File> for every clip
#
# Every clip is trimmed of silence, fitted into 2.7 s, gently compressed and brought to one
# loudness: -20 LUFS integrated as ffmpeg's ebur128 measures it, within 0.3 LU, with true peaks
# at -1.5 dBTP or below. The loudness is measured on the encoded file (mp3 with lame, m4a with
# ffmpeg's AAC encoder) and the gain corrected until it is there, so the encoder's loss counts.
#
# Finished clips are kept in a content-addressed cache (BELLWICK_SOUND_CACHE,
# default ~/.cache/bellwick-sounds; empty turns it off) keyed by the clip's resolved
# recipe, this script and the tool and voice versions, so a second build directory copies
# instead of synthesising. Entries unused for 30 days are pruned.
# BELLWICK_SOUND_JOBS caps the parallel jobs (default: nproc); BELLWICK_SOUND_DEBUG=1 prints
# each clip's levelling rounds.
set -euo pipefail

readonly target_lufs=-20
readonly lufs_tolerance=0.3
readonly max_true_peak=-1.5
readonly max_seconds=2.7
readonly pad_seconds=0.05
readonly rate=44100
# Integrated loudness needs one 400 ms gating block; a shorter clip is measured played in a loop.
readonly block_seconds=0.4

die() {
  echo "generate.sh: $*" >&2
  exit 1
}

above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# "LUFS dBTP seconds" of an encoded clip.
measure() {
  local report lufs peak seconds
  report=$(ffmpeg -nostdin -hide_banner -i "$1" -af ebur128=peak=true -f null - 2>&1)
  # The summary comes last; the final progress line gives the length.
  lufs=$(awk '/Summary:/ { s = 1 } s && $1 == "I:" { v = $2 } END { print v }' <<<"$report")
  peak=$(awk '/Summary:/ { s = 1 } s && $1 == "Peak:" { v = $2 } END { print v }' <<<"$report")
  seconds=$(grep -o 'time=[0-9:.]*' <<<"$report" | tail -n 1 |
    awk -F'[=:]' '{ print $2 * 3600 + $3 * 60 + $4 }')
  if above "$block_seconds" "$seconds"; then
    lufs=$(ffmpeg -nostdin -hide_banner -nostats -stream_loop -1 -i "$1" -t 3 -af ebur128 \
      -f null - 2>&1 | awk '/Summary:/ { s = 1 } s && $1 == "I:" { v = $2 } END { print v }')
  fi
  [[ -n $lufs && -n $peak && -n $seconds ]] || return 1
  echo "$lufs $peak $seconds"
}

# Speaks a text file with one engine into a wav file.
#   synthesise ENGINE VOICE OPTIONS TEXT-FILE OUT
synthesise() {
  local engine=$1 voice=$2 options=$3 text=$4 out=$5
  local -a opts=()
  [[ $options != - ]] && read -r -a opts <<<"$options"
  case $engine in
    espeak) espeak-ng -v "$voice" "${opts[@]}" -w "$out" -f "$text" ;;
    flite)
      local -a features=()
      for o in "${opts[@]}"; do features+=(--setf "$o"); done
      flite -voice "$voice" "${features[@]}" -f "$text" -o "$out"
      ;;
    festival)
      # The diphone voices take the same three features as flite's.
      local -a eval=(-eval "(voice_$voice)")
      local name value
      for o in "${opts[@]}"; do
        name=${o%%=*} value=${o#*=}
        [[ $value =~ ^[0-9.]+$ ]] || die "festival option $o needs a number"
        case $name in
          int_f0_target_mean) eval+=(-eval "(set-car! (cdr (assoc 'target_f0_mean int_lr_params)) $value)") ;;
          int_f0_target_stddev) eval+=(-eval "(set-car! (cdr (assoc 'target_f0_std int_lr_params)) $value)") ;;
          duration_stretch) eval+=(-eval "(Parameter.set 'Duration_Stretch $value)") ;;
          *) die "festival has no option $name" ;;
        esac
      done
      text2wave "${eval[@]}" "$text" -o "$out" 2>/dev/null
      ;;
    *) die "unknown engine '$engine'" ;;
  esac
  [[ -s $out ]] || die "$engine said nothing"
}

# One clip, from one resolved record: kind, folder, file, then per kind
#   speak: engine, voice, options, sox effects, spoken text
#   synth: channels, sox synth chain (segments split by " ; "), -, -, -
make_clip() {
  local record=$1 out_root=$2 cache=$3
  local kind folder file a b c d text
  IFS=$'\t' read -r kind folder file a b c d text <<<"$record"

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
      printf '%s\n' "$text" >"$work/text.txt"
      synthesise "$a" "$b" "$c" "$work/text.txt" "$work/raw.wav"
      [[ $d != - ]] && read -r -a effects <<<"$d"
      # Engines speak at their own levels; the effects get the same headroom from each.
      sox -R -V1 "$work/raw.wav" -r "$rate" -c 1 "$work/fx.wav" norm -8 "${effects[@]}"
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

  # Silence trimmed at both ends relative to the clip's own peak, so a clip starts at once.
  sox -R -V1 "$work/fx.wav" "$work/trim.wav" norm -3 \
    silence 1 0.003 -45d reverse silence 1 0.01 -50d reverse
  local seconds fit=$work/trim.wav
  seconds=$(soxi -D "$work/trim.wav")
  local room
  room=$(awk -v m="$max_seconds" -v p="$pad_seconds" 'BEGIN { printf "%.3f", m - p - 0.03 }')
  if above "$seconds" "$room"; then
    local factor
    factor=$(awk -v d="$seconds" -v r="$room" 'BEGIN { printf "%.3f", d / r }')
    echo "generate.sh: $folder/$file lasts ${seconds}s, sped up by $factor" >&2
    sox -R -V1 "$work/trim.wav" "$work/fit.wav" tempo -s "$factor"
    fit=$work/fit.wav
  fi

  # A gentle compressor (2:1 above -18 dBFS, soft knee) evens the syllables, so the limiter
  # below rarely has to act.
  sox -R -V1 "$fit" "$work/comp.wav" \
    compand 0.005,0.12 6:-90,-90,-18,-18,0,-9 0 -90 0.005

  # Level on the encoded clip: the gain and the limiter's ceiling are corrected until the
  # loudness is within the tolerance and the true peak below its limit. The limiter looks
  # ahead and works at four times the rate, so it holds the peaks between samples too.
  local gain ceiling=-2 lufs peak length round fade_out limit filter
  read -r lufs _ < <(measure "$work/comp.wav") || die "$folder/$file: no loudness reading"
  gain=$(awk -v l="$lufs" -v t="$target_lufs" 'BEGIN { printf "%.2f", t - l }')
  fade_out=$(soxi -D "$work/comp.wav" | awk '{ printf "%.4f", ($1 > 0.03 ? $1 - 0.03 : 0) }')
  for round in 1 2 3 4 5 6; do
    limit=$(awk -v c="$ceiling" 'BEGIN { printf "%.4f", 10 ^ (c / 20) }')
    filter="volume=${gain}dB,aresample=$((rate * 4))"
    filter+=",alimiter=limit=$limit:attack=5:release=60:level=0:latency=1,aresample=$rate"
    filter+=",afade=t=in:d=0.002,afade=t=out:st=$fade_out:d=0.03,apad=pad_dur=$pad_seconds"
    ffmpeg -nostdin -v error -y -i "$work/comp.wav" -af "$filter" -c:a pcm_s16le "$work/final.wav"
    case $ext in
      mp3) lame --quiet --noreplaygain -m m -b 96 "$work/final.wav" "$work/out.$ext" ;;
      m4a)
        ffmpeg -nostdin -v error -y -i "$work/final.wav" -c:a aac -b:a 96k -map_metadata -1 \
          -fflags +bitexact -flags:a +bitexact "$work/out.$ext"
        ;;
      *) die "$folder/$file: no encoder for .$ext" ;;
    esac
    read -r lufs peak length < <(measure "$work/out.$ext") || die "$folder/$file: no reading"
    [[ -n ${BELLWICK_SOUND_DEBUG:-} ]] && echo "$file round $round gain $gain ceiling $ceiling -> $lufs $peak" >&2
    if ! above "$peak" "$max_true_peak" &&
      awk -v l="$lufs" -v t="$target_lufs" -v e="$lufs_tolerance" \
        'BEGIN { d = l - t; exit !((d < 0 ? -d : d) <= e + 1e-6) }'; then
      break
    fi
    ((round < 6)) || die "$folder/$file: stays at $lufs LUFS, $peak dBTP"
    gain=$(awk -v g="$gain" -v l="$lufs" -v t="$target_lufs" 'BEGIN { printf "%.2f", g + t - l }')
    # The ceiling follows the true peak to 0.3 dB under its limit, rising where the limiter
    # held the clip back more than it needed to.
    ceiling=$(awk -v c="$ceiling" -v p="$peak" -v m="$max_true_peak" \
      'BEGIN { c += m - 0.3 - p; printf "%.2f", (c > -0.5 ? -0.5 : c) }')
  done
  above "$length" "$max_seconds" && die "$folder/$file: ${length}s is too long"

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
for tool in espeak-ng flite text2wave sox soxi lame ffmpeg perl sha256sum; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/deps.sh build installs it)"
done

# The text a folder's voice speaks: its respellings applied to whole words, in any case.
respelt() {
  local folder=$1 text=$2
  [[ -z ${respellings[$folder]:-} ]] && { printf '%s' "$text"; return; }
  RESPELLINGS=${respellings[$folder]} perl -e '
    my $text = shift;
    for (split /\n/, $ENV{RESPELLINGS}) {
      my ($word, $spoken) = split /\t/;
      $text =~ s/(?<![[:alpha:]])\Q$word\E(?![[:alpha:]])/$spoken/gi;
    }
    print $text;' "$text"
}

# Resolve the manifest into one self-contained record per clip.
declare -A voice_engine voice_name voice_opts voice_fx respellings seen
lines=()
lineno=0
while IFS= read -r line || [[ -n $line ]]; do
  lineno=$((lineno + 1))
  [[ -z $line || $line == \#* ]] && continue
  IFS=$'\t' read -r -a f <<<"$line"
  where="$manifest:$lineno"
  case ${f[0]} in
    voice)
      ((${#f[@]} == 6)) || die "$where: voice needs folder, engine, voice, options, effects"
      voice_engine[${f[1]}]=${f[2]}
      voice_name[${f[1]}]=${f[3]}
      voice_opts[${f[1]}]=${f[4]}
      voice_fx[${f[1]}]=${f[5]}
      ;;
    say)
      ((${#f[@]} == 4)) || die "$where: say needs folder, word, spoken form"
      respellings[${f[1]}]+="${f[2]}"$'\t'"${f[3]}"$'\n'
      ;;
    line | speak | synth) lines+=("$lineno"$'\t'"$line") ;;
    *) die "$where: unknown kind '${f[0]}'" ;;
  esac
done <"$manifest"

# Clips second, so a voice or respelling may follow the lines it serves.
records=()
for entry in "${lines[@]}"; do
  IFS=$'\t' read -r lineno _ <<<"$entry"
  IFS=$'\t' read -r -a f <<<"${entry#*$'\t'}"
  where="$manifest:$lineno"
  case ${f[0]} in
    line)
      ((${#f[@]} == 4)) || die "$where: line needs folder, file, text"
      [[ -n ${voice_name[${f[1]}]:-} ]] || die "$where: no voice for folder '${f[1]}'"
      record="speak"$'\t'"${f[1]}"$'\t'"${f[2]}"$'\t'"${voice_engine[${f[1]}]}"$'\t'
      record+="${voice_name[${f[1]}]}"$'\t'"${voice_opts[${f[1]}]}"$'\t'"${voice_fx[${f[1]}]}"
      record+=$'\t'"$(respelt "${f[1]}" "${f[3]}")"
      ;;
    speak)
      ((${#f[@]} == 8)) || die "$where: speak needs folder, file, engine, voice, options, effects, text"
      record=$(printf '%s\t' "${f[@]:0:7}")$(respelt "${f[1]}" "${f[7]}")
      ;;
    synth)
      ((${#f[@]} == 5)) || die "$where: synth needs folder, file, channels, sox chain"
      record=$(printf '%s\t' "${f[@]:0:5}")$'-\t-\t-'
      ;;
  esac
  [[ ${f[2]} == *.mp3 || ${f[2]} == *.m4a ]] || die "$where: ${f[2]} is neither .mp3 nor .m4a"
  [[ ${f[1]} != */* && ${f[2]} != */* && ${f[1]} != .* && ${f[2]} != .* ]] ||
    die "$where: folder and file names must be plain names"
  id="${f[1]}/${f[2]}"
  [[ -z ${seen[$id]:-} ]] || die "$where: $id is listed twice"
  seen[$id]=1
  records+=("$record")
done
((${#records[@]} > 0)) || die "$manifest lists no clips"

versions=$(
  espeak-ng --version
  flite --version 2>&1 | grep -i version || true
  festival --version
  sox --version
  lame --version | head -n 1
  ffmpeg -version | head -n 1
  # The voices' data comes in packages of its own.
  dpkg-query -W -f '${Package} ${Version}\n' espeak-ng-data flite festival festvox-kallpc16k \
    festvox-kdlpc16k festlex-cmu 2>/dev/null || true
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
