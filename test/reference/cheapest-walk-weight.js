'use strict';

// A deliberately plain model of the lowest weight of any walk of the
// search's steps (four times the search's rank of the finished walk plus
// its segment sum, over the walks that close their last segment at the end
// of both texts): a recursion over every path with its results remembered
// by position, last close and open cost, for cross-checks of align on
// small texts. Infinity when no walk finishes.

const { referenceSteps } = require('./beam-search');

const RANK_WEIGHT = 4;

function referenceCheapestWalkWeight(input) {
  const { expand } = referenceSteps(input);
  const known = new Map();
  const rest = (p) => {
    if (p.r === input.refMaxIndex && p.h === input.hypMaxIndex) {
      return p.ch === input.hypMaxIndex && p.cr === input.refMaxIndex ? 0 : Infinity;
    }
    const k = `${p.h},${p.r},${p.ch},${p.cr},${p.pending}`;
    if (known.has(k)) return known.get(k);
    let best = Infinity;
    for (const q of expand(p)) {
      const closed = q.ends.length > p.ends.length ? q.ends[q.ends.length - 1][2] : 0;
      best = Math.min(best, RANK_WEIGHT * (q.settled - p.settled) + closed + rest(q));
    }
    known.set(k, best);
    return best;
  };
  return rest({ h: -1, r: -1, ch: -1, cr: -1, settled: 0, pending: 0, unambiguous: false, ends: [], id: 0n });
}

/** The weight of a walk given by its segment ends ([hyp, ref, cost] rows). */
function walkWeight(rows) {
  let [h, r, weight] = [-1, -1, 0];
  for (const [hyp, ref, cost] of rows) {
    weight += (hyp !== h && ref !== r ? 2 * RANK_WEIGHT + 1 : RANK_WEIGHT + 1) * cost;
    [h, r] = [hyp, ref];
  }
  return weight;
}

module.exports = { referenceCheapestWalkWeight, walkWeight };
