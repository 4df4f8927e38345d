'use strict';

// Transcript files as the scoring tools of speech and OCR teams write them,
// read into { id, speaker?, text, line } records, and the pairing of a
// reference and a hypothesis side by utterance id with every problem
// reported. Linear in the size of the input.
//
// Formats:
// - lines: one text per line, its id the line number (pairing by position);
// - trn: `words words (id)`, the id in the parentheses that end the line;
//   the speaker is what comes before the id's first "-", else before its
//   first "_", else the whole id;
// - kaldi: `id words words`, the id the first white-space separated field;
// - jsonl: one JSON object a line, { id, text } or { id, ref, hyp }, with an
//   optional speaker.

const { typeError, checkChoice, checkOptions } = require('./arguments');

const FORMATS = ['lines', 'trn', 'kaldi', 'jsonl'];
const TRN_LINE = /^(.*?)[ \t]*\(([^()]*)\)[ \t]*$/su;
const KALDI_LINE = /^[ \t]*(\S*)(?:[ \t]+(.*))?$/su;
const SIDES = ['ref', 'hyp'];

/** The speaker of an utterance id of a trn file. */
function speakerOf(id) {
  const dash = id.indexOf('-');
  if (dash >= 0) return id.slice(0, dash);
  const underscore = id.indexOf('_');
  return underscore >= 0 ? id.slice(0, underscore) : id;
}

function jsonRecord(text, side, sideOnly) {
  let value;
  try {
    value = JSON.parse(text);
  } catch (error) {
    return { problem: `not a JSON value: ${error.message}` };
  }
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return { problem: 'not a JSON object' };
  const id = value.id;
  if (typeof id !== 'string' && !(typeof id === 'number' && Number.isFinite(id))) {
    return { problem: 'no "id" (a string or a number)' };
  }
  const field = value[side] !== undefined || sideOnly ? side : 'text';
  if (typeof value[field] !== 'string') return { problem: sideOnly ? `no "${side}" string` : `no "${side}" or "text" string` };
  const record = { id: String(id), text: value[field] };
  if (value.speaker !== undefined) {
    if (typeof value.speaker !== 'string') return { problem: '"speaker" is not a string' };
    record.speaker = value.speaker;
  }
  return { record };
}

/**
 * One line of a transcript: { record } or { problem } (a line that cannot be
 * read as that format). An empty line of an id format is no utterance.
 * @param {string} text the line without its line break
 * @param {number} line its number, from 1
 * @param {'lines'|'trn'|'kaldi'|'jsonl'} format
 * @param {'ref'|'hyp'} side which text of a { ref, hyp } JSON record to take
 * @param {boolean} [sideOnly] that text and no other (the file holds both sides, so
 *   a record's "text" cannot stand for one of them)
 */
function readLine(text, line, format, side, sideOnly = false) {
  if (format === 'lines') return { record: { id: String(line), text, line } };
  if (text.trim() === '') return {};
  let outcome;
  if (format === 'trn') {
    const match = TRN_LINE.exec(text);
    if (match === null) return { problem: 'no utterance id in parentheses at the end of the line' };
    const id = match[2].trim();
    outcome = { record: { id, speaker: speakerOf(id), text: match[1] } };
  } else if (format === 'kaldi') {
    const match = KALDI_LINE.exec(text);
    outcome = { record: { id: match[1], text: match[2] === undefined ? '' : match[2] } };
  } else {
    outcome = jsonRecord(text, side, sideOnly);
  }
  if (outcome.record) outcome.record.line = line;
  return outcome;
}

/**
 * The format a transcript looks like, from its first lines that are not
 * empty: jsonl when most are JSON objects, trn when most end with an id in
 * parentheses (so that one broken line is reported, not taken for plain
 * text), lines otherwise (a Kaldi text cannot be told from plain lines, so it
 * is never guessed).
 * @param {string[]} lines
 */
function detectFormat(lines, sample = 50) {
  const shown = [];
  for (const line of lines) {
    if (line.trim() === '') continue;
    shown.push(line);
    if (shown.length === sample) break;
  }
  if (shown.length === 0) return 'lines';
  const most = (pattern) => 2 * shown.filter((line) => pattern.test(line)).length > shown.length;
  if (most(/^\s*\{.*\}\s*$/su)) return 'jsonl';
  if (most(TRN_LINE)) return 'trn';
  return 'lines';
}

/**
 * The records of a transcript text. A line that cannot be read in the
 * format is a SyntaxError naming the line.
 * @param {string} text the whole transcript
 * @param {'lines'|'trn'|'kaldi'|'jsonl'} format
 * @param {{ side?: 'ref'|'hyp' }} [options] which text of { id, ref, hyp } JSON Lines
 * @returns {{ id: string, speaker?: string, text: string, line: number }[]}
 */
function readTranscripts(text, format, options) {
  const fn = 'readTranscripts';
  if (typeof text !== 'string') throw typeError(fn, 'text', 'a string', text);
  checkChoice(fn, 'format', format, FORMATS);
  const checked = checkOptions(fn, options, ['side']);
  const side = checked.side === undefined ? 'ref' : checkChoice(fn, 'options.side', checked.side, SIDES);
  const lines = text.split(/\r?\n/u);
  if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
  const records = [];
  lines.forEach((lineText, index) => {
    const { record, problem } = readLine(lineText, index + 1, format, side);
    if (problem !== undefined) throw new SyntaxError(`${fn}: line ${index + 1}: ${problem}`);
    if (record) records.push(record);
  });
  return records;
}

/**
 * Pairs the records of the two sides by id, in the order of the reference.
 * Every record that cannot be paired is reported and left out: an empty id,
 * an id given again on the same side (the first is kept), a hypothesis whose
 * id the reference lacks, and a reference whose id the hypothesis lacks;
 * with `missing: 'delete'` the last are scored against an empty hypothesis
 * (every word a deletion) and listed apart, as `deleted`.
 * @param {{ id: string, speaker?: string, text: string, line: number }[]} refs
 * @param {{ id: string, speaker?: string, text: string, line: number }[]} hyps
 * @param {{ missing?: 'report'|'delete' }} [options]
 * @returns {{ pairs: { id, speaker?, ref, hyp, refLine, hypLine? }[],
 *   problems: { side: 'ref'|'hyp', line: number, id: string, message: string }[],
 *   deleted: { id: string, line: number }[] }}
 */
function pairTranscripts(refs, hyps, options) {
  const fn = 'pairTranscripts';
  const checked = checkOptions(fn, options, ['missing']);
  const missing = checked.missing === undefined ? 'report' : checkChoice(fn, 'options.missing', checked.missing, ['report', 'delete']);
  const problems = [];
  const index = (records, side) => {
    const byId = new Map();
    for (const record of records) {
      if (record.id === '') {
        problems.push({ side, line: record.line, id: '', message: 'the utterance id is empty' });
      } else if (byId.has(record.id)) {
        const first = byId.get(record.id).line;
        problems.push({ side, line: record.line, id: record.id, message: `the utterance id is given again (first on line ${first}); this one is left out` });
      } else {
        byId.set(record.id, record);
      }
    }
    return byId;
  };
  const refById = index(refs, 'ref');
  const hypById = index(hyps, 'hyp');
  const pairs = [];
  const deleted = [];
  for (const ref of refById.values()) {
    const hyp = hypById.get(ref.id);
    const speaker = ref.speaker !== undefined ? ref.speaker : hyp && hyp.speaker;
    const pair = { id: ref.id, ref: ref.text, hyp: hyp ? hyp.text : '', refLine: ref.line };
    if (speaker !== undefined) pair.speaker = speaker;
    if (hyp) {
      pair.hypLine = hyp.line;
      pairs.push(pair);
    } else if (missing === 'delete') {
      deleted.push({ id: ref.id, line: ref.line });
      pairs.push(pair);
    } else {
      problems.push({ side: 'ref', line: ref.line, id: ref.id, message: 'no hypothesis has this utterance id; left out of the totals' });
    }
  }
  for (const hyp of hypById.values()) {
    if (!refById.has(hyp.id)) {
      problems.push({ side: 'hyp', line: hyp.line, id: hyp.id, message: 'no reference has this utterance id; left out of the totals' });
    }
  }
  return { pairs, problems, deleted };
}

module.exports = { readTranscripts, readLine, pairTranscripts, detectFormat, speakerOf, FORMATS };
