'use strict';

// The cost of a walk's rows ([hypothesis index, reference index, cost]) as
// the beam search counts it: a segment that covers both texts weighs twice,
// one of a single text once. Shared by the benchmarks and the tests.

function walkCost(rows) {
  let [hyp, ref, total] = [-1, -1, 0];
  for (const [h, r, cost] of rows) {
    total += h !== hyp && r !== ref ? 2 * cost : cost;
    [hyp, ref] = [h, r];
  }
  return total;
}

module.exports = { walkCost };
