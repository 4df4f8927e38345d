'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');

const { align, prepareAlignmentInput, sorvikBeamSearch } = require('../../index');

const brief = (segments) =>
  segments.map((segment) => [
    segment.type,
    segment.refSpan ? segment.refSpan.text : '',
    segment.hypSpan ? segment.hypSpan.text : '',
  ]);

// Every non-space character of a text is covered by the spans of the
// segments, in order and exactly once (a split word shares itself out).
function coveredText(segments, side) {
  return segments.map((segment) => (segment[side] ? segment[side].text : '')).join('').replace(/\s/gu, '');
}

test('align gives the segments of the worked examples', () => {
  const cases = [
    {
      ref: 'the cat sat on the mat',
      hyp: 'the bat sat on mat',
      segments: [
        ['match', 'the', 'the'],
        ['substitution', 'cat', 'bat'],
        ['match', 'sat', 'sat'],
        ['match', 'on', 'on'],
        ['deletion', 'the', ''],
        ['match', 'mat', 'mat'],
      ],
    },
    {
      ref: 'hello world',
      hyp: 'hello there world',
      segments: [
        ['match', 'hello', 'hello'],
        ['insertion', '', 'there'],
        ['match', 'world', 'world'],
      ],
    },
    {
      // a split of one word into two: both reference words meet a part of
      // the one hypothesis word
      ref: 'thank you',
      hyp: 'thankyou',
      segments: [
        ['substitution', 'thank', 'thank'],
        ['substitution', 'you', 'you'],
      ],
    },
    {
      // a merge: one segment holds both hypothesis words
      ref: 'thankyou',
      hyp: 'thank you',
      segments: [['substitution', 'thankyou', 'thank you']],
    },
  ];
  for (const { ref, hyp, segments } of cases) {
    const result = align(ref, hyp);
    assert.deepEqual(brief(result), segments, `${ref} / ${hyp}`);
    assert.equal(coveredText(result, 'refSpan'), ref.replace(/\s/gu, ''));
    assert.equal(coveredText(result, 'hypSpan'), hyp.replace(/\s/gu, ''));
    for (const segment of result) assert.equal(segment.cost === 0, segment.type === 'match');
  }
  const split = align('thank you', 'thankyou');
  assert.deepEqual(split[0].hypWords, [{ index: 0, text: 'thankyou', start: 0, end: 8 }]);
  assert.deepEqual(split[1].hypWords, split[0].hypWords);
  assert.deepEqual(split.map((segment) => segment.refWords[0].text), ['thank', 'you']);
});

test('align gives the same segments as reading the beam search of prepareAlignmentInput', () => {
  const ref = 'the cat sat on the mat';
  const hyp = 'the bat sat on mat';
  const rows = sorvikBeamSearch(prepareAlignmentInput(ref, hyp), 100);
  const segments = align(ref, hyp);
  assert.equal(rows.length, segments.length);
  assert.deepEqual(segments.map((segment) => segment.cost), rows.map((row) => row[2]));
});

test('align with an empty text on either side', () => {
  assert.deepEqual(align('', ''), []);
  assert.deepEqual(align(' \n', '\t'), []);
  assert.deepEqual(brief(align('a bc', '')), [['deletion', 'a', ''], ['deletion', 'bc', '']]);
  assert.deepEqual(brief(align('', 'a bc')), [['insertion', '', 'a'], ['insertion', '', 'bc']]);
});

test('align handles accents, characters outside the BMP and other scripts, in code-point offsets', () => {
  const accents = align('héllo wörld', 'hello wörld');
  assert.deepEqual(brief(accents), [['substitution', 'héllo', 'hello'], ['match', 'wörld', 'wörld']]);
  // "𝔸" is two UTF-16 units: offsets after it are one less than string indices
  const outside = align('𝔸𝔹 cat', '𝔸𝔹 cut');
  assert.deepEqual(brief(outside), [['match', '𝔸𝔹', '𝔸𝔹'], ['substitution', 'cat', 'cut']]);
  assert.deepEqual(outside[1].refWords, [{ index: 1, text: 'cat', start: 3, end: 6 }]);
  assert.deepEqual(outside[1].hypSpan, { start: 3, end: 6, text: 'cut' });
  const cyrillic = align('мама мыла раму', 'мама мыло раму');
  assert.deepEqual(brief(cyrillic), [
    ['match', 'мама', 'мама'],
    ['substitution', 'мыла', 'мыло'],
    ['match', 'раму', 'раму'],
  ]);
  const chinese = align('我 爱 你', '我 你');
  assert.deepEqual(brief(chinese), [['match', '我', '我'], ['deletion', '爱', ''], ['match', '你', '你']]);
  // a "<" or ">" in a word is an ordinary character, not a segment mark
  assert.deepEqual(brief(align('a < b', 'a > b')), [['match', 'a', 'a'], ['substitution', '<', '>'], ['match', 'b', 'b']]);
});

test('align checks its options and takes texts of any length', () => {
  for (const beamSize of [0, -1, 1.5, 2 ** 31]) {
    assert.throws(() => align('a', 'b', { beamSize }), { name: 'RangeError', message: /beamSize/ }, String(beamSize));
  }
  assert.throws(() => align('a', 'b', { beamSize: '10' }), { name: 'TypeError', message: /beamSize/ });
  assert.deepEqual(brief(align('a b', 'a c', { beamSize: 1 })), [['match', 'a', 'a'], ['substitution', 'b', 'c']]);
  assert.throws(() => align('a', 'b', 'fast'), TypeError);
  const long = align('word '.repeat(400), 'word');
  assert.equal(long.length, 400);
  assert.equal(long.filter((segment) => segment.type === 'match').length, 1);
});

test('align searched at the full beam alone gives exactly the rows of sorvikBeamSearch on prepareAlignmentInput for texts of one piece', () => {
  const { errorfulPair } = require('../inputs/errorful-text');
  const { alignDelimited } = require('../../lib/align');
  const { prepareAlignment } = require('../../lib/alignment-input');
  let retried = 0;
  for (let seed = 1; seed <= 40; seed += 1) {
    const [ref, hyp] = errorfulPair(seed, 1 + (seed % 8) * 40, 0.1 + (seed % 3) * 0.1);
    const prepared = prepareAlignment(ref, hyp);
    for (const beamSize of [1, 10, 100]) {
      let want = sorvikBeamSearch(prepared.input, beamSize);
      if (want.length === 0) {
        // a beam too narrow to finish with typed delimiters: align searches
        // again with them untyped
        const untyped = (delimited) => delimited.charTypes.map((type, p) => (delimited.indexMap[p] < 0 ? 0 : type));
        const input = { ...prepared.input, refCharTypes: untyped(prepared.refDelimited), hypCharTypes: untyped(prepared.hypDelimited) };
        want = sorvikBeamSearch(input, beamSize);
        retried += 1;
      }
      assert.ok(want.length > 0, `seed ${seed}, beam ${beamSize}`);
      assert.deepEqual(alignDelimited(prepared, beamSize, { narrowFirst: false }), want, `seed ${seed}, beam ${beamSize}`);
    }
  }
  // the second search was exercised, and only at the narrowest beams
  assert.ok(retried > 0 && retried < 40, `retried ${retried}`);
});

test('align with narrow beams first: the full beam\'s rows or a walk within 2% of its sum or weighing no more, in every sentence', () => {
  const { alignDelimited } = require('../../lib/align');
  const { prepareDelimited } = require('../../lib/alignment-input');
  const { readCorpus } = require('../corpus/read-corpus');
  const { walkWeight } = require('../reference/cheapest-walk-weight');
  const sum = (rows) => rows.reduce((total, row) => total + row[2], 0);
  const pairs = readCorpus('asr.tsv');
  let [same, lighter] = [0, 0];
  for (const pair of pairs) {
    const prepared = prepareDelimited(pair.ref, pair.hyp);
    const full = alignDelimited(prepared, 200, { narrowFirst: false });
    const narrowFirst = alignDelimited(prepared, 200);
    assert.deepEqual(alignDelimited(prepared, 200, { narrowFirst: true }), narrowFirst);
    // the walk that weighs least of all, or (where the whole matrix is too
    // large to visit) a narrow walk within 2% of the lowest sum any walk
    // has, which is at most the full beam's
    const within = 50 * sum(narrowFirst) <= 51 * sum(full);
    assert.ok(within || walkWeight(narrowFirst) <= walkWeight(full), `${pair.ref} / ${pair.hyp}`);
    if (JSON.stringify(full) === JSON.stringify(narrowFirst)) same += 1;
    if (walkWeight(narrowFirst) < walkWeight(full)) lighter += 1;
  }
  assert.ok(same >= 0.75 * pairs.length, `${same} of ${pairs.length}`);
  // the walk that weighs least is lighter than the full beam's in some
  assert.ok(lighter >= 10, `${lighter} lighter`);
  assert.throws(() => alignDelimited(prepareDelimited('a', 'b'), 200, { narrowFirst: 1 }), {
    name: 'TypeError',
    message: 'pieces.narrowFirst must be a boolean',
  });
});

test('align of texts cut in pieces gives a walk no dearer than the whole texts\' in nearly every pair, and never one 1% dearer', () => {
  const { errorfulPair } = require('../inputs/errorful-text');
  const { alignDelimited } = require('../../lib/align');
  const { prepareDelimited } = require('../../lib/alignment-input');
  const { readSegments } = require('../../lib/segments');
  const { walkCost } = require('../reference/walk-cost');
  let noDearer = 0;
  for (let seed = 1; seed <= 12; seed += 1) {
    const [ref, hyp] = errorfulPair(100 + seed, 400, 0.15);
    const prepared = prepareDelimited(ref, hyp);
    const whole = alignDelimited(prepared, 100);
    // windows of 256 code points: the texts are cut along their word
    // alignment, matched runs matched directly and the rest searched in
    // pieces of at most 256 x 256 cells
    const pieces = alignDelimited(prepared, 100, { windowLength: 256 });
    const segments = readSegments(pieces, prepared);
    assert.equal(coveredText(segments, 'refSpan'), ref.replace(/\s/gu, ''));
    assert.equal(coveredText(segments, 'hypSpan'), hyp.replace(/\s/gu, ''));
    assert.ok(walkCost(pieces) <= walkCost(whole) * 1.01, `seed ${seed}: ${walkCost(pieces)} against ${walkCost(whole)}`);
    noDearer += walkCost(pieces) <= walkCost(whole) ? 1 : 0;
  }
  // A searched piece starts afresh, so the search's ranking by cost per
  // character consumed can choose otherwise than deep inside the whole text:
  // of the twelve, one walk is cheaper than the whole (a cut's stretch
  // searched again), two differ at the same cost (ties the cheapest walk of
  // a sentence-sized piece breaks otherwise), one costs 2 more.
  assert.ok(noDearer >= 11, `${noDearer} of 12 no dearer than the whole`);
});

test('alignDelimited checks its arguments', () => {
  const tools = require('../../lib/load-tools');
  const input = { ref: '<a>', hyp: '<a>', refCharTypes: Int32Array.of(0, 1, 0), hypCharTypes: Int32Array.of(0, 1, 0), refIndexMap: Int32Array.of(-1, 0, -1), hypIndexMap: Int32Array.of(-1, 0, -1) };
  assert.deepEqual(Array.from(tools.alignDelimited(input, 100)), [2, 2, 0]);
  assert.throws(() => tools.alignDelimited({ ...input, refCharTypes: [0, 1, 0] }, 100), { name: 'TypeError', message: /refCharTypes must be an Int32Array/ });
  assert.throws(() => tools.alignDelimited({ ...input, hypIndexMap: Int32Array.of(-1) }, 100), { message: /one entry per code point/ });
  assert.throws(() => tools.alignDelimited({ ...input, ref: 3 }, 100), { name: 'TypeError', message: /ref must be a string/ });
  assert.throws(() => tools.alignDelimited(input, 0), { name: 'RangeError', message: /beamSize/ });
  assert.throws(() => tools.alignDelimited(input, 100, { windowLength: 2 }), { name: 'RangeError', message: /windowLength/ });
  assert.throws(() => tools.alignDelimited(input, 100, { junctionReach: -1 }), { name: 'RangeError', message: /junctionReach/ });
  assert.throws(() => tools.alignDelimited(input, 100, { junctionReach: '64' }), { name: 'TypeError', message: /junctionReach/ });
  assert.deepEqual(Array.from(tools.alignDelimited(input, 100, { junctionReach: 0 })), [2, 2, 0]);
  assert.throws(() => tools.alignDelimited(null, 100), { name: 'TypeError' });
  assert.throws(() => tools.findOptimalCells('<a>'), { name: 'TypeError', message: /hyp must be a string/ });
});

test('alignDelimited passes on what a getter of its input throws, and survives a nested call', () => {
  const tools = require('../../lib/load-tools');
  const input = { ref: '<a>', hyp: '<a>', refCharTypes: Int32Array.of(0, 1, 0), hypCharTypes: Int32Array.of(0, 1, 0), refIndexMap: Int32Array.of(-1, 0, -1), hypIndexMap: Int32Array.of(-1, 0, -1) };
  const thrown = new Error('from the getter');
  const throwing = { ...input };
  Object.defineProperty(throwing, 'hypCharTypes', {
    get() {
      throw thrown;
    },
  });
  assert.throws(() => tools.alignDelimited(throwing, 100), (error) => error === thrown);
  // a getter that aligns again from inside the call
  const nested = { ...input };
  Object.defineProperty(nested, 'hypCharTypes', { get: () => Int32Array.from(tools.alignDelimited(input, 100)) });
  assert.deepEqual(Array.from(tools.alignDelimited(nested, 100)), [2, 2, 0]);
});

test('texts that differ only where an in-word "<" or ">" stood in for a noncharacter never align as a match', () => {
  // The delimiters inside words once stood in as U+FDD0 and U+FDD1, which
  // then equalled those characters in the other text.
  const cases = [
    ['a<b', 'a\uFDD0b'],
    ['x>y', 'x\uFDD1y'],
    ['a\uFDD0b', 'a<b'],
    ['<>', '\uFDD0\uFDD1'],
    ['a<b', 'a\tb'],
  ];
  for (const [ref, hyp] of cases) {
    const segments = align(ref, hyp);
    assert.ok(segments.length > 0 && segments.every((segment) => segment.type !== 'match'), JSON.stringify([ref, hyp]));
    assert.deepEqual(brief(align(ref, ref)), [['match', ref, ref]], JSON.stringify(ref));
  }
  assert.deepEqual(brief(align('a<b x>y', 'a<b x>y')), [['match', 'a<b', 'a<b'], ['match', 'x>y', 'x>y']]);
});

test('align and prepareAlignmentInput refuse lone surrogates, which would read as U+FFFD', () => {
  const cases = [
    ['a\ud800', 'a\udc00', 'ref', 'D800', 1],
    ['a', 'b\udfff', 'hyp', 'DFFF', 1],
    ['\ud83d\ude00 \ude00', 'x', 'ref', 'DE00', 3],
    ['\ufffd', 'x\ud800y', 'hyp', 'D800', 1],
  ];
  for (const [ref, hyp, name, unit, index] of cases) {
    for (const [fn, call] of [
      ['align', () => align(ref, hyp)],
      ['prepareAlignmentInput', () => prepareAlignmentInput(ref, hyp)],
    ]) {
      assert.throws(call, {
        name: 'RangeError',
        message: `${fn}: ${name} must be well-formed text, got a string with a lone surrogate U+${unit} at index ${index}`,
      });
    }
  }
  // A surrogate pair is one character, and U+FFFD an ordinary one.
  assert.deepEqual(brief(align('\ud83d\ude00 \ufffd', '\ud83d\ude00 \ufffd')), [
    ['match', '\ud83d\ude00', '\ud83d\ude00'],
    ['match', '\ufffd', '\ufffd'],
  ]);
});

test('argument errors of align and prepareAlignmentInput name the function, the argument and the value', () => {
  const { MAX_BEAM_SIZE } = require('../../lib/align');
  const cases = [
    [() => align(3, 'b'), TypeError, 'align: ref must be a string, got number 3'],
    [() => align('a', null), TypeError, 'align: hyp must be a string, got null'],
    [() => align('a', 'b', null), TypeError, 'align: options must be an object, got null'],
    [() => align('a', 'b', { beamSize: '5' }), TypeError, 'align: options.beamSize must be a whole number from 1 to 10000, got the string "5"'],
    [() => align('a', 'b', { beamSize: 2 ** 31 - 1 }), RangeError, 'align: options.beamSize must be a whole number from 1 to 10000, got number 2147483647'],
    [() => align('a', 'b', { beamsize: 5 }), TypeError, 'align: unknown option "beamsize" in options; the options are beamSize, charType'],
    [() => align('a', 'b', { charType: 'vowel' }), TypeError, 'align: options.charType must be a function, got the string "vowel"'],
    [() => align('a', 'b', { charType: () => 2 ** 31 }), TypeError, 'align: the result of options.charType("a") must be a whole number from -2147483648 to 2147483647, got number 2147483648'],
    [() => prepareAlignmentInput('a', 'b', { beamSize: 5 }), TypeError, 'prepareAlignmentInput: unknown option "beamSize" in options; the options are charType'],
    [() => prepareAlignmentInput(['a'], 'b'), TypeError, 'prepareAlignmentInput: ref must be a string, got an array of length 1'],
  ];
  for (const [call, type, message] of cases) assert.throws(call, { name: type.name, message }, message);
  assert.equal(MAX_BEAM_SIZE, 10000);
  // the largest beam is accepted, undefined options are the defaults
  assert.deepEqual(brief(align('a b', 'a c', { beamSize: MAX_BEAM_SIZE })), [['match', 'a', 'a'], ['substitution', 'b', 'c']]);
  assert.deepEqual(align('a b', 'a c', { beamSize: undefined, charType: undefined }), align('a b', 'a c'));
  // options are read once: a getter runs once and cannot change its answer
  let reads = 0;
  const options = {
    get beamSize() {
      reads += 1;
      return reads === 1 ? 1 : -1;
    },
  };
  assert.deepEqual(brief(align('a', 'a', options)), [['match', 'a', 'a']]);
  assert.equal(reads, 1);
});

test('a long recogniser word stays whole against a short reference word instead of being cut into pieces', () => {
  // With nodes on every optimal character path and untyped delimiters, beam
  // 100 gave [S it's|s] [D 7] [I ev] [D 30] [S and|en] [S the|thi] [I rty] ...
  const ref = "it's 7 30 and the train hasn't left yet";
  const hyp = "seven thirty eight and a train haven't left yet";
  for (const beamSize of [100, 200]) {
    assert.deepEqual(brief(align(ref, hyp, { beamSize })), [
      ['substitution', "it's", 'seven'],
      ['substitution', '7', 'thirty'],
      ['substitution', '30', 'eight'],
      ['match', 'and', 'and'],
      ['substitution', 'the', 'a'],
      ['match', 'train', 'train'],
      ['substitution', "hasn't", "haven't"],
      ['match', 'left', 'left'],
      ['match', 'yet', 'yet'],
    ]);
  }
  // the costs the README works out: every delimiter or character read alone 2
  const costs = (segments) => segments.map((segment) => segment.cost);
  assert.deepEqual(costs(align('the cat sat on the mat', 'the bat sat on mat')), [0, 2, 0, 0, 10, 0]);
  assert.deepEqual(costs(align('hello world', 'hello there world')), [0, 14, 0]);
});

test('a text longer than 2^24 - 1 UTF-16 units is refused as too long to align, before it is split', () => {
  const { MAX_ALIGNED_UNITS } = require('../../lib/alignment-input');
  assert.equal(MAX_ALIGNED_UNITS, 2 ** 24 - 1);
  const long = '\0'.repeat(MAX_ALIGNED_UNITS + 1);
  const message = (fn, name) =>
    `${fn}: ${name} is too long to align: ${MAX_ALIGNED_UNITS + 1} UTF-16 units, more than the ${MAX_ALIGNED_UNITS} a text may have`;
  assert.throws(() => align(long, 'a'), { name: 'RangeError', message: message('align', 'ref') });
  assert.throws(() => prepareAlignmentInput('a', long), { name: 'RangeError', message: message('prepareAlignmentInput', 'hyp') });
});
