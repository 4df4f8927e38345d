'use strict';

// The one JavaScript reference of the distance matrices, used by every test
// that checks the module's matrices: a plain dynamic programme with tokens as
// UTF-8 byte strings (a string split into code points, an array taken element
// by element), cells filled column by column with the costs and operation
// sets written out literally, codes looked up by operation list.

const CODES = new Map([
  ['M', 0], ['I', 1], ['D', 2], ['S', 3],
  ['MI', 4], ['MD', 5], ['MS', 6], ['ID', 7], ['IS', 8], ['DS', 9],
  ['MID', 10], ['MIS', 11], ['MDS', 12], ['IDS', 13], ['MIDS', 14],
]);

// Each token as the latin1 reading of its UTF-8 bytes, so that equal bytes
// give equal strings.
function tokens(value) {
  if (typeof value === 'string') {
    return Array.from(Buffer.from(value, 'utf8').toString('utf8'), (c) => Buffer.from(c, 'utf8').toString('latin1'));
  }
  return value.map((token) => Buffer.from(token, 'utf8').toString('latin1'));
}

function isDelimiter(token) {
  return token === '<' || token === '>';
}

function referenceDistanceMatrix(ref, hyp, model, backtrace) {
  const r = tokens(ref);
  const h = tokens(hyp);
  const score = [];
  const codes = [];
  for (let i = 0; i <= h.length; i++) {
    score.push(new Array(r.length + 1).fill(0));
    codes.push(new Array(r.length + 1).fill(0));
  }
  for (let j = 0; j <= r.length; j++) {
    score[0][j] = j;
    codes[0][j] = j === 0 ? CODES.get('M') : CODES.get('D');
  }
  for (let i = 1; i <= h.length; i++) {
    score[i][0] = i;
    codes[i][0] = CODES.get('I');
  }
  for (let j = 1; j <= r.length; j++) {
    for (let i = 1; i <= h.length; i++) {
      const same = r[j - 1] === h[i - 1];
      let s = 0;
      if (!same) {
        s = model === 'levenshtein' ? 1 : isDelimiter(r[j - 1]) || isDelimiter(h[i - 1]) ? 3 : 2;
      }
      const up = score[i - 1][j] + 1;
      const left = score[i][j - 1] + 1;
      const diagonal = score[i - 1][j - 1] + s;
      const best = Math.min(up, left, diagonal);
      score[i][j] = best;
      let ops = '';
      if (diagonal === best && s === 0) ops += 'M';
      if (up === best) ops += 'I';
      if (left === best) ops += 'D';
      if (diagonal === best && s !== 0) ops += 'S';
      codes[i][j] = CODES.get(ops);
    }
  }
  return backtrace ? { scoreMatrix: score, backtraceMatrix: codes } : score;
}

module.exports = { referenceDistanceMatrix };
