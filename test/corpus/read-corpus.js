'use strict';

// Reads the text pairs of this folder's corpus files (one pair a line:
// reference, a tab, hypothesis; the texts hold no tab or newline), in file
// order. Linear in the file size.

const fs = require('node:fs');
const path = require('node:path');

/** The corpus files: sentences and paragraphs, each through the speech recogniser and the OCR engine. */
const CORPUS_FILES = ['asr.tsv', 'asr-long.tsv', 'ocr.tsv', 'ocr-long.tsv'];

/**
 * @param {string} name a file name of this folder, e.g. 'asr.tsv'
 * @returns {{ file: string, line: number, ref: string, hyp: string }[]}
 */
function readCorpus(name) {
  const file = path.join(__dirname, name);
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return lines.map((text, index) => {
    const fields = text.split('\t');
    if (fields.length !== 2) {
      throw new Error(`${name}:${index + 1}: expected reference<TAB>hypothesis, found ${fields.length} fields`);
    }
    return { file: name, line: index + 1, ref: fields[0], hyp: fields[1] };
  });
}

module.exports = { readCorpus, CORPUS_FILES };
