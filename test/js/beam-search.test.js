'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');

const { sorvikBeamSearch } = require('../..');
const { makeInput, allPairs } = require('../inputs/beam-search-inputs');
const { referenceBeamSearch } = require('../reference/beam-search');
const { seededRandom } = require('../inputs/seeded-random');

const REF_MISMATCH = 'Ref length mismatch: expected ref_max_idx = ref.size() - 1';
const HYP_MISMATCH = 'Hyp length mismatch: expected hyp_max_idx = hyp.size() - 1';

// Fails unless fn throws exactly an instance of `kind` (TypeError is checked
// strictly: an Error is not accepted for it, nor a TypeError for Error).
function assertThrowsKind(fn, kind, message, label = '') {
  assert.throws(fn, (error) => {
    assert.equal(error.constructor, kind, `${label}: expected ${kind.name}, got ${error.constructor.name}: ${error.message}`);
    if (message !== undefined) assert.match(error.message, message, label);
    return true;
  });
}

function withProperty(input, name, value) {
  const copy = { ...input };
  if (value === undefined) delete copy[name];
  else copy[name] = value;
  return copy;
}

test('complete alignments worked out by hand', async (t) => {
  // In all cases letters are typed (1) and mapped, "<" and ">" untyped and
  // unmapped, and every position is a backtrace node unless stated.
  const cases = [
    {
      // Four matching diagonal steps close "<ab>" at (3, 3) for 0. The extra
      // hypothesis word is then inserted: "<" 1, c 2, d 2, ">" 1, and the ">"
      // closes the insertion segment at (7, 3) for 6. Aligning "<ab>" with
      // "<cd>" instead would cost two substitutions of 2, weighted twice.
      name: 'an inserted hypothesis word',
      input: makeInput('<ab>', '<ab><cd>'),
      rows: [[3, 3, 0], [7, 3, 6]],
    },
    {
      // The first words match; in the second, c/x is a substitution of equal
      // types from a backtrace node: 2. Deleting c and inserting x would cost
      // 2 + 2 in the same segment.
      name: 'a substituted letter',
      input: makeInput('<ab><cd>', '<ab><xd>'),
      rows: [[3, 3, 0], [7, 7, 2]],
    },
    {
      // After "<ab>" matches, the reference word "<cd>" is deleted: "<" 1,
      // c 2, d 2, ">" 1. The hypothesis has not moved since the last close,
      // so the segment ends at hypothesis index 3.
      name: 'a deleted reference word',
      input: makeInput('<ab><cd>', '<ab>'),
      rows: [[3, 3, 0], [3, 7, 6]],
    },
    {
      // No position is a backtrace node, so every step onto a typed
      // character costs one more: a/x is 2 + 1. Deleting a and inserting x
      // would cost 3 + 3.
      name: 'the surcharge off the backtrace nodes',
      input: makeInput('<ab>', '<xb>', { backtraceNodeSet: [] }),
      rows: [[3, 3, 3]],
    },
    {
      // a has type 1 and x type 2: a substitution of different types, 3.
      name: 'a substitution of different types',
      input: makeInput('<ab>', '<xb>', { charType: (c) => (c === 'x' ? 2 : c === '<' || c === '>' ? 0 : 1) }),
      rows: [[3, 3, 3]],
    },
    {
      // The reference word's only letter is unmapped, so its ">" cannot
      // close any segment: no path finishes.
      name: 'a reference word without a mapped position',
      input: makeInput('<a>', '<a>', { mapEntry: () => -1 }),
      rows: [],
    },
    {
      // U+1F600 is one position: refMaxIndex 2 although ref.length is 4.
      name: 'a character outside the Basic Multilingual Plane',
      input: makeInput('<\u{1F600}>', '<\u{1F600}>'),
      rows: [[2, 2, 0]],
    },
    {
      name: 'both texts empty',
      input: makeInput('', ''),
      rows: [],
    },
  ];
  for (const c of cases) {
    await t.test(c.name, () => {
      const rows = sorvikBeamSearch(c.input);
      assert.deepEqual(rows, c.rows);
      for (const row of rows) {
        assert.ok(Array.isArray(row));
        assert.equal(row.length, 3);
        assert.ok(Number.isInteger(row[0]) && Number.isInteger(row[1]));
      }
    });
  }
  await t.test('the non-BMP character is one position in the maximum index', () => {
    const input = makeInput('<\u{1F600}>', '<\u{1F600}>');
    assert.equal(input.ref.length, 4);
    assertThrowsKind(() => sorvikBeamSearch({ ...input, refMaxIndex: 3 }), Error, new RegExp(`^${escape(REF_MISMATCH)}$`));
  });
});

function escape(text) {
  return text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
}

test('a whole document', () => {
  // 25,000 identical words: every word matches at zero cost, so even a beam
  // of one path closes each at its ">". The result holds one end per word,
  // and the history shared by 100,000 steps is released without recursion.
  const words = 25000;
  const text = '<ab>'.repeat(words);
  const diagonal = [];
  for (let i = -1; i < text.length; i++) diagonal.push([i, i]);
  const rows = sorvikBeamSearch(makeInput(text, text, { backtraceNodeSet: diagonal }), 1);
  assert.equal(rows.length, words);
  for (let w = 0; w < words; w++) {
    const end = 4 * w + 3;
    if (rows[w][0] !== end || rows[w][1] !== end || rows[w][2] !== 0) assert.fail(`row ${w}: ${rows[w]}`);
  }
});

test('beam size argument', async (t) => {
  const input = makeInput('<ab><cd>', '<ab><xd>');
  const expected = [[3, 3, 0], [7, 7, 2]];

  await t.test('one argument runs with 100, a third argument is ignored', () => {
    assert.deepEqual(sorvikBeamSearch(input), expected);
    assert.deepEqual(sorvikBeamSearch(input, 100, 'ignored', null), expected);
    // Beam size 0 keeps nothing, so the default is not 0.
    assert.deepEqual(sorvikBeamSearch(input, 0), []);
  });

  await t.test('a second argument that is no number is a TypeError', () => {
    for (const bad of [undefined, null, '5', true, {}]) {
      assertThrowsKind(() => sorvikBeamSearch(input, bad), TypeError);
    }
  });

  await t.test('is read before the input', () => {
    const reads = [];
    const logged = new Proxy(input, {
      get(target, name, receiver) {
        reads.push(name);
        return Reflect.get(target, name, receiver);
      },
    });
    assertThrowsKind(() => sorvikBeamSearch(logged, 'x'), TypeError);
    assert.deepEqual(reads, []);
    // Both invalid: the beam size's failure is the one reported.
    assertThrowsKind(() => sorvikBeamSearch({ ...input, refMaxIndex: 99 }, null), TypeError);
  });

  await t.test('a negative size fails whatever the input', () => {
    for (const value of [makeInput('', ''), input]) {
      for (const size of [-1, -100]) {
        assertThrowsKind(() => sorvikBeamSearch(value, size), Error, /beam size must not be negative/i);
      }
    }
  });

  await t.test('a fractional size is truncated like any 32-bit conversion', () => {
    assert.deepEqual(sorvikBeamSearch(input, 0.9), []);
    assert.deepEqual(sorvikBeamSearch(input, 1.5), sorvikBeamSearch(input, 1));
  });
});

test('reading the input object', async (t) => {
  const base = makeInput('<ab>', '<ab>');
  const order = [
    'ref', 'hyp', 'refMaxIndex', 'hypMaxIndex', 'refCharTypes', 'hypCharTypes',
    'refIndexMap', 'hypIndexMap', 'backtraceNodeSet', 'unambiguousMatches',
  ];

  function logReads(input) {
    const reads = [];
    const proxy = new Proxy(input, {
      get(target, name, receiver) {
        reads.push(name);
        return Reflect.get(target, name, receiver);
      },
    });
    return { proxy, reads };
  }

  await t.test('each property once, in order', () => {
    const { proxy, reads } = logReads(base);
    assert.deepEqual(sorvikBeamSearch(proxy, 10), [[3, 3, 0]]);
    assert.deepEqual(reads, order);
  });

  await t.test('a failure stops the reading at its property', () => {
    for (const [i, name] of order.entries()) {
      const { proxy, reads } = logReads(withProperty(base, name, undefined));
      assert.throws(() => sorvikBeamSearch(proxy));
      assert.deepEqual(reads, order.slice(0, i + 1), `absent ${name}`);
    }
  });

  await t.test('properties come through getters and the prototype chain', () => {
    const input = Object.create(base);
    assert.deepEqual(sorvikBeamSearch(input), [[3, 3, 0]]);
  });

  await t.test('failure kinds', () => {
    assertThrowsKind(() => sorvikBeamSearch(), TypeError, undefined, 'no argument');
    const cases = [
      ['undefined argument', undefined, TypeError],
      ['null argument', null, TypeError],
      ['ref a number', withProperty(base, 'ref', 5), TypeError],
      ['ref absent', withProperty(base, 'ref', undefined), TypeError],
      ['hyp absent', withProperty(base, 'hyp', undefined), TypeError],
      ['refMaxIndex a string', withProperty(base, 'refMaxIndex', '3'), TypeError],
      ['hypMaxIndex absent', withProperty(base, 'hypMaxIndex', undefined), TypeError],
      ['refCharTypes an object', withProperty(base, 'refCharTypes', { length: 4 }), Error],
      ['hypCharTypes absent', withProperty(base, 'hypCharTypes', undefined), Error],
      ['refIndexMap a string', withProperty(base, 'refIndexMap', 'abcd'), Error],
      ['hypIndexMap absent', withProperty(base, 'hypIndexMap', undefined), Error],
      ['an element no number', withProperty(base, 'refIndexMap', [0, '0', 0, 0]), TypeError],
      ['a pair without element 1', withProperty(base, 'backtraceNodeSet', [[0, 0], [1]]), TypeError],
      ['a pair with a string element', withProperty(base, 'unambiguousMatches', [['1', 1]]), TypeError],
      ['backtraceNodeSet absent', withProperty(base, 'backtraceNodeSet', undefined), TypeError],
      ['ref max index wrong', withProperty(base, 'refMaxIndex', 4), Error, REF_MISMATCH],
      ['hyp max index wrong', withProperty(base, 'hypMaxIndex', 2), Error, HYP_MISMATCH],
      ['both max indices wrong', { ...base, refMaxIndex: 0, hypMaxIndex: 0 }, Error, REF_MISMATCH],
      ['empty ref with max index 0', { ...makeInput('', '<a>'), refMaxIndex: 0 }, Error, REF_MISMATCH],
    ];
    for (const [name, input, kind, message] of cases) {
      assertThrowsKind(
        () => sorvikBeamSearch(input),
        kind,
        message === undefined ? undefined : new RegExp(`^${escape(message)}$`),
        name,
      );
    }
  });

  await t.test('Array.from of undefined fails with its own TypeError', () => {
    let own;
    try {
      Array.from(undefined);
    } catch (error) {
      own = error;
    }
    assert.throws(() => sorvikBeamSearch(withProperty(base, 'unambiguousMatches', undefined)), (error) => {
      assert.equal(error.constructor, own.constructor);
      assert.equal(error.message, own.message);
      return true;
    });
  });

  await t.test('exceptions of getters and of Array.from pass through unchanged', () => {
    const thrown = new RangeError('from the getter');
    const getterOn = (object, name) =>
      Object.defineProperty({ ...object }, name, {
        get() {
          throw thrown;
        },
      });
    const elementGetter = [0, 0, 0, 0];
    Object.defineProperty(elementGetter, 2, {
      get() {
        throw thrown;
      },
    });
    const pairGetter = [0, 0];
    Object.defineProperty(pairGetter, 1, {
      get() {
        throw thrown;
      },
    });
    const inputs = [
      getterOn(base, 'ref'),
      getterOn(base, 'hypMaxIndex'),
      getterOn(base, 'unambiguousMatches'),
      withProperty(base, 'hypIndexMap', elementGetter),
      withProperty(base, 'backtraceNodeSet', [pairGetter]),
      withProperty(base, 'backtraceNodeSet', {
        [Symbol.iterator]() {
          throw thrown;
        },
      }),
    ];
    for (const input of inputs) {
      assert.throws(() => sorvikBeamSearch(input), (error) => error === thrown);
    }
  });

  await t.test('the global Array.from of the moment is used', (tt) => {
    const original = Array.from;
    tt.after(() => {
      Array.from = original;
    });
    const thrown = new Error('replaced Array.from');
    const calls = [];
    Array.from = function replaced(value) {
      calls.push([this, value]);
      if (value === 'throw') throw thrown;
      return original.call(Array, value);
    };
    assert.deepEqual(sorvikBeamSearch(base), [[3, 3, 0]]);
    assert.equal(calls.length, 2);
    assert.deepEqual(calls.map(([receiver]) => receiver), [undefined, undefined]);
    assert.equal(calls[0][1], base.backtraceNodeSet);
    assert.equal(calls[1][1], base.unambiguousMatches);
    assert.throws(() => sorvikBeamSearch(withProperty(base, 'unambiguousMatches', 'throw')), (e) => e === thrown);
  });

  await t.test('short character-type arrays are refused after the length checks', () => {
    const cases = [
      ['refCharTypes', { ...base, refCharTypes: [0, 1, 1] }, /refCharTypes.*\b3\b.*\b4\b/],
      ['hypCharTypes', { ...base, hypCharTypes: [] }, /hypCharTypes.*\b0\b.*\b4\b/],
    ];
    for (const [name, input, message] of cases) {
      assertThrowsKind(() => sorvikBeamSearch(input), Error, message, name);
      assertThrowsKind(() => sorvikBeamSearch({ ...input, refMaxIndex: 7 }), Error, new RegExp(escape(REF_MISMATCH)), name);
      assertThrowsKind(() => sorvikBeamSearch({ ...input, hypMaxIndex: 7 }), Error, new RegExp(escape(HYP_MISMATCH)), name);
    }
    // Longer arrays, and index maps of any length, are accepted.
    const longer = { ...base, refCharTypes: [...base.refCharTypes, 1, 1], hypIndexMap: [0] };
    assert.doesNotThrow(() => sorvikBeamSearch(longer));
  });
});

test('pair sets', async (t) => {
  // The second word's substitution c/x costs 2 from the backtrace node
  // (4, 4) and 3 otherwise, so the result shows whether that pair was read.
  const input = makeInput('<ab><cd>', '<ab><xd>', { backtraceNodeSet: [] });
  const band = allPairs(8, 8).filter(([h, r]) => h === r);

  await t.test('a Set, an array and any iterable of pairs give the same result', () => {
    const fromArray = sorvikBeamSearch({ ...input, backtraceNodeSet: band });
    assert.deepEqual(fromArray, [[3, 3, 0], [7, 7, 2]]);
    const iterable = { *[Symbol.iterator]() { yield* band; } };
    for (const pairs of [new Set(band), iterable, [...band, ...band], band.map(([h, r]) => [h, r, 99])]) {
      assert.deepEqual(sorvikBeamSearch({ ...input, backtraceNodeSet: pairs }), fromArray);
    }
    assert.deepEqual(sorvikBeamSearch({ ...input, backtraceNodeSet: new Set() }), [[3, 3, 0], [7, 7, 3]]);
  });

  await t.test('the first element is the hypothesis index', () => {
    // The inserted word "<cd>" is consumed from (4, 3) onto c and from
    // (5, 3) onto d: 2 each from backtrace nodes, 3 each otherwise, so the
    // insertion segment costs 1 + 2 + 2 + 1 or 1 + 3 + 3 + 1.
    const inserted = makeInput('<ab>', '<ab><cd>', { backtraceNodeSet: [] });
    const diagonal = allPairs(4, 8).filter(([h, r]) => h === r);
    const rows = (pairs) => sorvikBeamSearch({ ...inserted, backtraceNodeSet: diagonal.concat(pairs) });
    assert.deepEqual(rows([[4, 3], [5, 3]]), [[3, 3, 0], [7, 3, 6]]);
    assert.deepEqual(rows([[3, 4], [3, 5]]), [[3, 3, 0], [7, 3, 8]]);
  });
});

// A small deterministic generator of word-delimited texts with edits, types,
// partial index maps, banded backtrace nodes and a few unambiguous matches.
function randomCase(seed) {
  const random = seededRandom(seed);
  const pick = (items) => items[Math.floor(random() * items.length)];
  const letters = 'abcxé\u{1F600}';
  const words = [];
  for (let w = Math.floor(random() * 4); w >= 0; w--) {
    let word = '';
    for (let n = 1 + Math.floor(random() * 3); n > 0; n--) word += pick([...letters]);
    words.push(word);
  }
  const hypWords = words
    .filter(() => random() > 0.2)
    .map((word) => [...word].map((c) => (random() < 0.25 ? pick([...letters]) : c)).join(''));
  if (random() < 0.3) hypWords.splice(Math.floor(random() * (hypWords.length + 1)), 0, 'ab');
  const ref = words.map((w) => `<${w}>`).join('');
  const hyp = hypWords.map((w) => `<${w}>`).join('');
  const refLength = [...ref].length;
  const hypLength = [...hyp].length;
  const band = 1 + Math.floor(random() * 4);
  const backtraceNodeSet = allPairs(refLength, hypLength).filter(
    ([h, r]) => Math.abs(h - r) <= band && random() < 0.9,
  );
  // Commits happen at word ends that close at zero cost.
  const refChars = [...ref];
  const hypChars = [...hyp];
  const unambiguousMatches = allPairs(refLength, hypLength).filter(
    ([h, r]) => random() < (hypChars[h] === '>' && refChars[r] === '>' ? 0.5 : 0.02),
  );
  const types = new Map();
  return {
    beamSize: pick([1, 2, 3, 5, 8, 100]),
    input: makeInput(ref, hyp, {
      charType: (c) => {
        if (c === '<' || c === '>') return 0;
        if (!types.has(c)) types.set(c, 1 + Math.floor(random() * 2));
        return types.get(c);
      },
      mapEntry: (c) => (c === '<' || c === '>' || random() < 0.1 ? -1 : 0),
      backtraceNodeSet,
      unambiguousMatches,
    }),
  };
}

// Words of two letters only, so that many walks tie and merge, with gaps in
// the backtrace nodes and an unambiguous match at most word ends, so that
// the search commits often: this exercises the forgetting of admitted costs
// at each commit.
function randomTwoLetterCase(seed) {
  const random = seededRandom(seed * 2654435761);
  const words = () => {
    const list = [];
    for (let w = 1 + Math.floor(random() * 3); w > 0; w--) {
      let word = '';
      for (let n = 1 + Math.floor(random() * 2); n > 0; n--) word += random() < 0.5 ? 'a' : 'b';
      list.push(`<${word}>`);
    }
    return list.join('');
  };
  const ref = words();
  const hyp = words();
  const refChars = [...ref];
  const hypChars = [...hyp];
  const pairs = allPairs(refChars.length, hypChars.length);
  return {
    beamSize: 100,
    input: makeInput(ref, hyp, {
      backtraceNodeSet: pairs.filter(() => random() < 0.7),
      unambiguousMatches: pairs.filter(([h, r]) => hypChars[h] === '>' && refChars[r] === '>' && random() < 0.7),
    }),
  };
}

test('agrees with a plain model of the search on random inputs', () => {
  const families = [
    [randomCase, 400],
    [randomTwoLetterCase, 800],
  ];
  for (const [generate, count] of families) {
    let nonEmpty = 0;
    for (let seed = 1; seed <= count; seed++) {
      const { input, beamSize } = generate(seed);
      const expected = referenceBeamSearch(input, beamSize);
      assert.deepEqual(sorvikBeamSearch(input, beamSize), expected, `${generate.name} ${seed}, beam size ${beamSize}`);
      if (beamSize === 100) assert.deepEqual(sorvikBeamSearch(input), expected, `default, ${generate.name} ${seed}`);
      if (expected.length > 0) nonEmpty++;
    }
    // The generators must mostly produce alignable inputs to test anything.
    assert.ok(nonEmpty > count / 2, `${generate.name}: only ${nonEmpty} non-empty results`);
  }
});
