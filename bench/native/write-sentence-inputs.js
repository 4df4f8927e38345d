#!/usr/bin/env node
// Writes the delimited texts of the recogniser corpus's sentence pairs
// (test/corpus/asr.tsv), as align prepares them, for
// bench/native/align_pieces_bench: per pair six lines, the code points, the
// character types and the index map of the reference and then of the
// hypothesis, numbers separated by spaces (an empty line for an empty text).
// Usage: node bench/native/write-sentence-inputs.js OUT_FILE
'use strict';

const fs = require('fs');
const { prepareDelimited } = require('../../lib/alignment-input');
const { readCorpus } = require('../../test/corpus/read-corpus');

const out = process.argv[2];
if (!out) {
  console.error('usage: node bench/native/write-sentence-inputs.js OUT_FILE');
  process.exit(2);
}
const lines = [];
for (const pair of readCorpus('asr.tsv')) {
  const { refDelimited, hypDelimited } = prepareDelimited(pair.ref, pair.hyp);
  for (const side of [refDelimited, hypDelimited]) {
    lines.push(Array.from(side.text, (c) => c.codePointAt(0)).join(' '));
    lines.push(Array.from(side.charTypes).join(' '));
    lines.push(Array.from(side.indexMap).join(' '));
  }
}
fs.writeFileSync(out, `${lines.join('\n')}\n`);
