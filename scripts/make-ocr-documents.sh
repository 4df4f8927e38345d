#!/usr/bin/env bash
# Regenerates test/corpus/ocr-documents.tsv: whole licence texts of Debian's
# /usr/share/common-licenses (2,400 to 5,600 words) rendered as pages in a
# few fonts with slight blur and noise and read back page by page by an OCR
# engine (with automatic page layout, which drops or reorders blocks now and
# then), then the same with blocks of 40 to 180 words cut out of the OCR
# output by hand. Takes a few minutes on 4 cores; not run in CI.
#
#   apt-get install imagemagick tesseract-ocr tesseract-ocr-eng fonts-dejavu-core \
#     fonts-liberation base-files
#   scripts/make-ocr-documents.sh     # CORPUS_JOBS=4 parallel pages; CONVERT=path
#                                     # for another ImageMagick convert
#
# Deterministic: the noise has a fixed seed per page, tesseract runs
# single-threaded, and the cuts are fixed word positions.
set -euo pipefail
cd "$(dirname "$0")/.."

out=test/corpus/ocr-documents.tsv
jobs="${CORPUS_JOBS:-4}"
convert="${CONVERT:-convert}"
for tool in "$convert" tesseract node; do
  command -v "$tool" >/dev/null || { echo "make-ocr-documents: $tool is not installed" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

squeeze() { tr -s '[:space:]' ' ' | sed -e 's/^ //' -e 's/ $//'; }

# document: licence file, font, point size, blur sigma
documents=(
  "GPL-3 /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf 13 0.8"
  "MPL-1.1 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf 12 1.0"
  "LGPL-2.1 /usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf 14 0.9"
  "MPL-2.0 /usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf 12 0.7"
)

page_one() {
  set -euo pipefail
  local page="$1" font="$2" size="$3" blur="$4" seed="$5" labels=() line
  # A blank line is a white "x" on white (a label of white space alone makes
  # convert fail).
  while IFS= read -r line; do
    if [[ "$line" =~ ^[[:space:]]*$ ]]; then labels+=(-fill white label:x -fill black); else labels+=(label:"$line"); fi
  done < <(sed 's/%/%%/g' "$page")
  # (called from xargs behind ||, so every failure is returned explicitly)
  "$CONVERT" -font "$font" -pointsize "$size" -density 96 -background white -fill black "${labels[@]}" -append \
    -bordercolor white -border 40 -blur "0x$blur" -seed "$seed" -attenuate 0.4 +noise Gaussian \
    -colorspace Gray -depth 8 "${page%.txt}.png" || return 1
  OMP_THREAD_LIMIT=1 tesseract "${page%.txt}.png" - -l eng --psm 3 2>/dev/null >"${page%.txt}.ocr" || return 1
  rm -f "${page%.txt}.png"
}
export -f page_one
export CONVERT="$convert"

: >"$work/jobs"
for entry in "${documents[@]}"; do
  read -r name font size blur <<<"$entry"
  mkdir -p "$work/$name"
  # pages of 56 lines of at most 80 characters, as the licence file breaks them
  fold -s -w 80 "/usr/share/common-licenses/$name" | split -l 56 -d -a 3 --additional-suffix=.txt - "$work/$name/page"
  n=0
  for page in "$work/$name"/page*.txt; do
    n=$((n + 1))
    printf '%s %s %s %s %s\n' "$page" "$font" "$size" "$blur" "$n" >>"$work/jobs"
  done
done
xargs -P "$jobs" -n 5 bash -c 'page_one "$@" || { echo "make-ocr-documents: page $1 failed" >&2; exit 255; }' _ <"$work/jobs"

: >"$out"
for entry in "${documents[@]}"; do
  read -r name _ <<<"$entry"
  ref="$(squeeze <"/usr/share/common-licenses/$name")"
  hyp="$(cat "$work/$name"/page*.ocr | squeeze)"
  printf '%s\t%s\n' "$ref" "$hyp" >>"$out"
done
# The same documents with blocks cut out of the OCR output by hand: at a
# fifth, a half and four fifths of the words, 40, 180 and 90 words.
node -e '
const fs = require("fs");
const lines = fs.readFileSync(process.argv[1], "utf8").split("\n").filter(Boolean);
const cut = lines.map((line) => {
  const [ref, hyp] = line.split("\t");
  const words = hyp.split(" ");
  for (const [at, size] of [[0.8, 90], [0.5, 180], [0.2, 40]]) words.splice(Math.floor(at * words.length), size);
  return `${ref}\t${words.join(" ")}`;
});
fs.appendFileSync(process.argv[1], cut.join("\n") + "\n");
' "$out"
wc -l "$out"
