#!/usr/bin/env bash
# Regenerates the real-output test corpus of test/corpus/ from its reference
# sentences: synthesised speech through a speech recogniser, and rendered,
# blurred text through an OCR engine. Takes a few minutes on 4 cores; not run
# in CI (it needs the Debian packages below, and only text pairs are kept).
#
#   apt-get install espeak-ng pocketsphinx pocketsphinx-en-us sox imagemagick \
#     tesseract-ocr tesseract-ocr-eng fonts-dejavu-core
#   scripts/make-corpus.sh            # CORPUS_JOBS=4 parallel utterances
#
# Every step is deterministic: the synthesiser has no randomness, sox converts
# without dither (-D), each utterance gets a fresh recogniser process, the
# image noise has a fixed seed per line and tesseract runs single-threaded.
# Hypotheses have their white space (line breaks included) collapsed to
# single spaces, so no text of a pair holds a tab or a newline.
set -euo pipefail
cd "$(dirname "$0")/.."

out=test/corpus
references="$out/references.txt"
jobs="${CORPUS_JOBS:-4}"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
model=/usr/share/pocketsphinx/model/en-us

for tool in espeak-ng sox pocketsphinx_continuous convert tesseract; do
  command -v "$tool" >/dev/null || { echo "make-corpus: $tool is not installed" >&2; exit 1; }
done
[ -f "$font" ] || { echo "make-corpus: $font is missing (fonts-dejavu-core)" >&2; exit 1; }
[ -d "$model" ] || { echo "make-corpus: $model is missing (pocketsphinx-en-us)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/short" "$work/long"

# Short items: one reference sentence per line, as written.
i=0
while IFS= read -r line || [ -n "$line" ]; do
  [ -n "$line" ] || continue
  printf '%s\n' "$line" >"$work/short/$(printf '%04d' "$i").txt"
  i=$((i + 1))
done <"$references"

# Long items: paragraph k (k = 0..5) joins consecutive sentences from
# sentence 7 + 41k on (wrapping round) until it holds at least 200 + 60k
# words, never more than 500.
awk -v dir="$work/long" '
  { sentence[NR - 1] = $0; words[NR - 1] = NF }
  END {
    for (k = 0; k < 6; k++) {
      target = 200 + 60 * k; text = ""; count = 0
      for (s = (7 + 41 * k) % NR; count < target; s = (s + 1) % NR) {
        if (count + words[s] > 500) continue
        text = (text == "" ? "" : text " ") sentence[s]; count += words[s]
      }
      printf "%s\n", text > sprintf("%s/%04d.txt", dir, k)
    }
  }' "$references"

# Collapses every run of white space to one space and trims both ends.
squeeze() { tr '\t\r\n' '   ' | sed -e 's/  */ /g' -e 's/^ //' -e 's/ $//'; }
export -f squeeze

# Speech: espeak-ng (American English, its klatt2 voice, 180 words a minute:
# of the voices and speeds tried, the one the recogniser understands best) to
# WAV, sox 3 dB down (so the resampling does not clip) to 16 kHz mono 16-bit
# without dither with half a second of silence at each end, then pocketsphinx
# with the stock en-us model.
asr_one() {
  set -euo pipefail
  local text="$1" base="${1%.txt}"
  espeak-ng -v en-us+klatt2 -s 180 -w "$base.tts.wav" -f "$text"
  sox "$base.tts.wav" -D -c 1 -b 16 "$base.wav" gain -3 rate 16000 pad 0.5 0.5
  pocketsphinx_continuous -infile "$base.wav" -hmm "$MODEL/en-us" -lm "$MODEL/en-us.lm.bin" \
    -dict "$MODEL/cmudict-en-us.dict" -logfn /dev/null | squeeze >"$base.asr"
  rm -f "$base.tts.wav" "$base.wav"
}

# OCR: DejaVu Sans rendered at 72 dpi, the point size and blur picked from the
# item number, Gaussian noise seeded by the item number, then tesseract (eng):
# one text line (--psm 7) for a sentence, a block of lines wrapped at 90
# characters (--psm 6) for a paragraph.
ocr_one() {
  set -euo pipefail
  local text="$1" base="${1%.txt}" n kind
  n=$((10#$(basename "$base")))
  kind=$(basename "$(dirname "$text")")
  local sizes=(12 14 16) blurs=(0.7 1.0 1.3)
  local size="${sizes[$((n % 3))]}" blur="${blurs[$(((n / 3) % 3))]}"
  # A paragraph is one label per wrapped line, stacked (one multi-line label
  # of that size trips ImageMagick's width check).
  local psm=7 width=100000 labels=() line
  if [ "$kind" = long ]; then psm=6 width=90; fi
  while IFS= read -r line; do labels+=(label:"$line"); done < <(sed 's/%/%%/g' "$text" | fold -s -w "$width")
  convert -font "$FONT" -pointsize "$size" -density 72 -background white -fill black "${labels[@]}" -append \
    -bordercolor white -border 12 -blur "0x$blur" -seed "$((n + 1))" -attenuate 0.5 +noise Gaussian \
    -colorspace Gray -depth 8 "$base.png"
  OMP_THREAD_LIMIT=1 tesseract "$base.png" - -l eng --psm "$psm" 2>/dev/null | squeeze >"$base.ocr"
  rm -f "$base.png"
}
export -f asr_one ocr_one
export MODEL="$model" FONT="$font"

find "$work/short" "$work/long" -name '*.txt' | sort | xargs -P "$jobs" -I{} bash -c 'asr_one "$1"' _ {}
find "$work/short" "$work/long" -name '*.txt' | sort | xargs -P "$jobs" -I{} bash -c 'ocr_one "$1"' _ {}

# One pair per line: reference, a tab, hypothesis.
pairs() {
  local dir="$1" suffix="$2" text
  for text in "$dir"/*.txt; do
    printf '%s\t%s\n' "$(squeeze <"$text")" "$(cat "${text%.txt}.$suffix")"
  done
}
pairs "$work/short" asr >"$out/asr.tsv"
pairs "$work/long" asr >"$out/asr-long.tsv"
pairs "$work/short" ocr >"$out/ocr.tsv"
pairs "$work/long" ocr >"$out/ocr-long.tsv"
wc -l "$out"/*.tsv
