'use strict';

// Time to read the beam-search input object, per reference character, on
// the documents of bench/beam.js (100,000 characters a side, about 700,000
// backtrace pairs in a Set). The call is given a reference length that does
// not match its text, so it reads and converts every property and then fails
// with "Ref length mismatch" before any search: its time is the reading. The
// pair sets pass through the global Array.from, which is part of the reading:
// it is called with undefined as its receiver, and V8 builds the array of a
// receiver other than Array itself element by element, several times slower
// than Array.from(set). That call alone, made from JavaScript on the same two
// pair lists, is timed too, and the rest of the reading shown apart.
// Shown beside it, as a yardstick: plain JavaScript copying the same numbers
// into typed arrays. Fastest and median of several calls (a busy machine
// lengthens the median most).
// Usage: node bench/beam-input.js [size]

const { makeDocument } = require('../test/inputs/beam-search-inputs');

const raw = require(process.env.SORVIK_NATIVE_BINARY || '../build/Release/sorvik_native.node');

function median(list) {
  return list.slice().sort((x, y) => x - y)[Math.floor(list.length / 2)];
}

function timed(call, repetitions) {
  call();
  const times = [];
  for (let k = 0; k < repetitions; k++) {
    const start = process.hrtime.bigint();
    call();
    times.push(Number(process.hrtime.bigint() - start));
  }
  return { fastest: Math.min(...times), median: median(times) };
}

// The numbers of the input copied into typed arrays by JavaScript.
function copyToTypedArrays(input) {
  const out = [];
  for (const key of ['refCharTypes', 'hypCharTypes', 'refIndexMap', 'hypIndexMap']) {
    const array = input[key];
    const cells = new Int32Array(array.length);
    for (let k = 0; k < array.length; k++) cells[k] = array[k];
    out.push(cells);
  }
  for (const key of ['backtraceNodeSet', 'unambiguousMatches']) {
    const items = Array.from(input[key]);
    const cells = new Int32Array(2 * items.length);
    for (let k = 0; k < items.length; k++) {
      cells[2 * k] = items[k][0];
      cells[2 * k + 1] = items[k][1];
    }
    out.push(cells);
  }
  return out;
}

const size = Number(process.argv[2] || 100000);
const input = makeDocument(size, size);
const mismatched = { ...input, refMaxIndex: input.refMaxIndex + 1 };
const read = () => {
  try {
    raw.sorvikBeamSearch(mismatched, 1);
  } catch (error) {
    if (!/^Ref length mismatch/.test(error.message)) throw error;
    return;
  }
  throw new Error('the input was not refused');
};
const chars = input.refMaxIndex + 1;
const reading = timed(read, 9);
const js = timed(() => copyToTypedArrays(input), 9);
const from = Array.from;
const arrayFrom = timed(() => {
  from.call(undefined, input.backtraceNodeSet);
  from.call(undefined, input.unambiguousMatches);
}, 9);
const perChar = (ns) => (ns / 1000 / chars).toFixed(3);
console.log(
  `beam-search input, ${chars} reference characters, ${input.backtraceNodeSet.size} backtrace pairs, us/char ` +
    `(fastest / median): reading ${perChar(reading.fastest)} / ${perChar(reading.median)}, of which ` +
    `Array.from with an undefined receiver ${perChar(arrayFrom.fastest)} / ${perChar(arrayFrom.median)} ` +
    `and the rest ${perChar(reading.fastest - arrayFrom.fastest)} / ${perChar(reading.median - arrayFrom.median)}; ` +
    `JavaScript copying the same numbers ${perChar(js.fastest)} / ${perChar(js.median)}; ` +
    `ratio of the fastest ${(reading.fastest / js.fastest).toFixed(2)}`,
);
