'use strict';

// Reads the inputs of sorvik-align as transcripts with utterance ids (trn,
// Kaldi text, JSON Lines) and pairs them by id. Two plain-line inputs keep
// the pairing by line number of readPairs. Each problem (a line that is not
// UTF-8 or not in the format, an empty or repeated id, an id on one side
// only) becomes one message naming the file, the line and the id. Linear in
// the size of the inputs.

const { readPairs, pairLineBuffers, readLineBuffers, decodeLine, InputError } = require('./read-pairs');
const { readLine, pairTranscripts, detectFormat } = require('../transcripts');
const { visible } = require('./visible-text');

// the ids a note lists by name
const LISTED_IDS = 20;
const FORMAT_NAMES = { lines: 'plain lines', trn: 'trn (an utterance id in parentheses ends each line)', kaldi: 'Kaldi text', jsonl: 'JSON Lines' };

function describeFile(file, role) {
  return file === '-' ? `the ${role} input (standard input)` : `the ${role} file "${file}"`;
}

// The lines of an input as strings (null for a line that cannot be
// decoded), and as the bytes read, for plain lines.
async function readTextLines(file, role, limits) {
  const buffers = await readLineBuffers(file, role, limits);
  const lines = buffers.map((bytes, index) => {
    const { text } = decodeLine(bytes, index + 1, role);
    return text === undefined ? null : text;
  });
  return { lines, buffers };
}

/**
 * The records of one input in its format (given, or detected from its
 * lines), with a message for each line that cannot be read.
 * @returns {Promise<{ format: string, detected: boolean, records: object[], messages: string[] }>}
 */
async function readSide(file, role, format, side, limits, read) {
  const { lines, buffers } = read || (await readTextLines(file, role, limits));
  // one file of { id, ref, hyp } records is both inputs
  const sideOnly = read !== undefined;
  const detected = format === undefined;
  const used = detected ? detectFormat(lines.filter((line) => line !== null)) : format;
  const records = [];
  const messages = [];
  const where = describeFile(file, role);
  lines.forEach((text, index) => {
    const line = index + 1;
    if (text === null) {
      messages.push(`${where} line ${line}: not valid UTF-8 text; left out`);
      return;
    }
    const { record, problem } = readLine(text, line, used, side, sideOnly);
    if (problem !== undefined) messages.push(`${where} line ${line}: ${problem}; left out`);
    else if (record) records.push(record);
  });
  return { format: used, detected, records, messages, buffers, lines };
}

function problemMessage(problem, files) {
  const where = problem.side === 'ref' ? files.ref : files.hyp;
  return `${where} line ${problem.line}: id ${JSON.stringify(problem.id)}: ${problem.message}`;
}

/**
 * Reads the reference and one hypothesis input. Returns the pairs (each
 * with `line`, the reference line; with ids also `id` and `speaker`), the
 * messages of problems (each makes the exit status 1) and the notes (what
 * was detected, what was scored as deleted).
 * @param {{ refFile: string, hypFile: string, refFormat?: string, hypFormat?: string, missing?: string }} options
 */
async function readTranscriptPairs(options, limits) {
  const { refFile, hypFile } = options;
  const refFormat = options.refFormat;
  const hypFormat = options.hypFormat === undefined && refFile === hypFile ? refFormat : options.hypFormat;
  if (refFormat === 'lines' && hypFormat === 'lines') {
    return { pairs: await readPairs(refFile, hypFile, limits), messages: [], notes: [], byId: false };
  }
  const oneFile = refFile === hypFile && refFormat === 'jsonl';
  if (refFile === '-' && hypFile === '-' && !oneFile) {
    throw new InputError('the reference and the hypothesis cannot both come from standard input');
  }
  const files = { ref: describeFile(refFile, 'reference'), hyp: describeFile(hypFile, 'hypothesis') };
  const ref = await readSide(refFile, 'reference', refFormat, 'ref', limits, oneFile ? await readTextLines(refFile, 'reference', limits) : undefined);
  const hyp = oneFile
    ? await readSide(hypFile, 'hypothesis', hypFormat, 'hyp', limits, { lines: ref.lines, buffers: ref.buffers })
    : await readSide(hypFile, 'hypothesis', hypFormat, 'hyp', limits);
  if (ref.format === 'lines' && hyp.format === 'lines') {
    return { pairs: pairLineBuffers(ref.buffers, hyp.buffers, refFile, hypFile), messages: [], notes: [], byId: false };
  }
  const notes = [];
  for (const [name, side] of [['ref', ref], ['hyp', hyp]]) {
    if (side.detected) notes.push(`${files[name]} is read as ${FORMAT_NAMES[side.format]}`);
  }
  if (ref.format === 'lines' || hyp.format === 'lines') {
    const plain = ref.format === 'lines' ? files.ref : files.hyp;
    throw new InputError(
      `${plain} holds plain lines without utterance ids, the other input has ids (${notes.length > 0 ? notes.join('; ') : 'as given'}); ` +
        'give both in one format, or name the formats with --ref-format and --hyp-format',
    );
  }
  const paired = pairTranscripts(ref.records, hyp.records, { missing: options.missing || 'report' });
  const messages = [...ref.messages, ...hyp.messages, ...paired.problems.map((problem) => problemMessage(problem, files))];
  if (paired.deleted.length > 0) {
    const shown = paired.deleted.slice(0, LISTED_IDS).map((item) => JSON.stringify(item.id)).join(', ');
    const more = paired.deleted.length > LISTED_IDS ? ` and ${paired.deleted.length - LISTED_IDS} more` : '';
    notes.push(`${paired.deleted.length} utterance(s) without a hypothesis scored as all deletions (--missing delete): ${shown}${more}`);
  }
  const pairs = paired.pairs.map((pair) => {
    const out = { line: pair.refLine, id: pair.id, ref: pair.ref, hyp: pair.hyp };
    if (pair.speaker !== undefined) out.speaker = pair.speaker;
    return out;
  });
  return { pairs, messages: messages.map(visible), notes: notes.map(visible), byId: true };
}

module.exports = { readTranscriptPairs, readSide, describeFile };
