#!/usr/bin/env bash
# Regenerates test/corpus/asr-recordings.tsv: long recordings (10 to 14
# minutes each) of licence texts of Debian's /usr/share/common-licenses,
# spoken by a speech synthesiser in a different voice and speed per document,
# with a little noise mixed in, and recognised whole by a speech recogniser.
# The recognitions run in parallel, 3 at a time by default, and take about
# as long as the recordings; not run in CI (only the text pairs are kept).
#
#   apt-get install espeak-ng sox pocketsphinx pocketsphinx-en-us base-files
#   scripts/make-recordings.sh        # CORPUS_JOBS=3 parallel recognitions
#
# Deterministic: the synthesiser has no randomness, sox runs in repeatable
# mode (-R: fixed seeds for the noise) and converts without dither (-D), and
# each recording gets a fresh recogniser process.
set -euo pipefail
cd "$(dirname "$0")/.."

out=test/corpus/asr-recordings.tsv
jobs="${CORPUS_JOBS:-3}"
model=/usr/share/pocketsphinx/model/en-us
for tool in espeak-ng sox soxi pocketsphinx_continuous; do
  command -v "$tool" >/dev/null || { echo "make-recordings: $tool is not installed" >&2; exit 1; }
done
[ -d "$model" ] || { echo "make-recordings: $model is missing (pocketsphinx-en-us)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Collapses every run of white space to one space and trims both ends.
squeeze() { tr -s '[:space:]' ' ' | sed -e 's/^ //' -e 's/ $//'; }
export -f squeeze

# name: licence files joined, paragraphs kept until at least this many words
# (0: all), espeak-ng voice, words a minute, sox noise colour, noise level
documents=(
  "apache Apache-2.0 0 en-us+klatt2 140 whitenoise 0.01"
  "gpl2 GPL-2 2000 en-us+klatt3 175 pinknoise 0.03"
  "mpl11 MPL-1.1 1800 en-us+m3 155 brownnoise 0.05"
  "cc0-artistic CC0-1.0,Artistic 0 en-us+f2 185 whitenoise 0.02"
)

# Speech: espeak-ng to WAV; sox 3 dB down (so the resampling does not clip)
# to 16 kHz mono 16-bit without dither, half a second of silence at each
# end, then mixed with noise of the same length; pocketsphinx with the stock
# en-us model decodes the whole recording.
record_one() {
  set -euo pipefail
  local base="$1" voice="$2" speed="$3" colour="$4" level="$5" seconds
  espeak-ng -v "$voice" -s "$speed" -w "$base.tts.wav" -f "$base.txt"
  sox -R "$base.tts.wav" -D -c 1 -b 16 "$base.speech.wav" gain -3 rate 16000 pad 0.5 0.5
  seconds="$(soxi -D "$base.speech.wav")"
  sox -R -n -r 16000 -c 1 -b 16 "$base.noise.wav" synth "$seconds" "$colour"
  sox -R -D -m -v 1 "$base.speech.wav" -v "$level" "$base.noise.wav" "$base.wav"
  printf '%s: %.0f s\n' "$(basename "$base")" "$seconds" >&2
  pocketsphinx_continuous -infile "$base.wav" -hmm "$MODEL/en-us" -lm "$MODEL/en-us.lm.bin" \
    -dict "$MODEL/cmudict-en-us.dict" -logfn /dev/null | squeeze >"$base.asr"
  rm -f "$base.tts.wav" "$base.speech.wav" "$base.noise.wav" "$base.wav"
}
export -f record_one
export MODEL="$model"

: >"$work/jobs"
for entry in "${documents[@]}"; do
  read -r name files words voice speed colour level <<<"$entry"
  IFS=, read -r -a licences <<<"$files"
  # whole paragraphs (blank-line separated) until the word count is reached
  for licence in "${licences[@]}"; do cat "/usr/share/common-licenses/$licence"; printf '\n\n'; done |
    awk -v limit="$words" 'BEGIN { RS = ""; ORS = "\n\n" } limit == 0 || count < limit { print; count += NF }' >"$work/$name.txt"
  printf '%s %s %s %s %s\n' "$work/$name" "$voice" "$speed" "$colour" "$level" >>"$work/jobs"
done
xargs -P "$jobs" -n 5 bash -c 'record_one "$@" || { echo "make-recordings: $1 failed" >&2; exit 255; }' _ <"$work/jobs"

# One pair per line: the spoken text, a tab, what the recogniser heard.
: >"$out"
for entry in "${documents[@]}"; do
  read -r name _ <<<"$entry"
  printf '%s\t%s\n' "$(squeeze <"$work/$name.txt")" "$(cat "$work/$name.asr")" >>"$out"
done
wc -lw "$out"
