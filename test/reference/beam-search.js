'use strict';

// A deliberately plain model of the beam search, for randomized
// cross-checks of the native one: paths are objects whose segment ends are
// copied on every step, identities are strings of the four position fields,
// the beam and the finished list are fully sorted, and nothing is pruned.

const MASK64 = (1n << 64n) - 1n;

// The steps of the search over `input`: expand(p) gives the children of
// path p, each a copy with its segment ends and costs updated.
function referenceSteps(input) {
  const R = [...input.ref];
  const H = [...input.hyp];
  const RT = input.refCharTypes;
  const HT = input.hypCharTypes;
  const key = (h, r) => `${h},${r}`;
  const backtrace = new Set(Array.from(input.backtraceNodeSet, ([h, r]) => key(h, r)));
  const unambiguous = new Set(Array.from(input.unambiguousMatches, ([h, r]) => key(h, r)));
  // Plain scans instead of prefix counts.
  const mappedBetween = (map, after, upto) => {
    for (let p = after + 1; p <= upto; p++) if (p >= 0 && p < map.length && map[p] >= 0) return true;
    return false;
  };

  const copy = (p) => ({ ...p, ends: p.ends.map((e) => [...e]) });
  const child = (p, code) => {
    const q = copy(p);
    q.unambiguous = false;
    q.id = (p.id * 146527n + BigInt(code)) & MASK64;
    return q;
  };
  const surcharge = (p) => (backtrace.has(key(p.h, p.r)) ? 0 : 1);
  const settle = (q, h, r) => {
    q.settled += q.pending;
    if (r !== q.cr && h !== q.ch) q.settled += q.pending;
    q.ch = h;
    q.cr = r;
    q.pending = 0;
  };
  const closeInsertion = (q, h, r) => {
    if (r !== q.cr || !mappedBetween(input.hypIndexMap, q.ch, h)) return;
    q.ends.push([h, r, q.pending]);
    settle(q, h, r);
  };
  const close = (q) => {
    if (!mappedBetween(input.refIndexMap, q.cr, q.r)) return false;
    if (q.h !== q.ch) {
      if (!mappedBetween(input.hypIndexMap, q.ch, q.h)) return false;
      q.unambiguous = q.pending === 0 && unambiguous.has(key(q.h, q.r));
    }
    q.ends.push([q.h, q.r, q.pending]);
    settle(q, q.h, q.r);
    return true;
  };
  const expand = (p) => {
    const out = [];
    if (p.h < input.hypMaxIndex) {
      const q = child(p, 1);
      q.h = p.h + 1;
      q.pending += HT[q.h] === 0 ? 1 : 2 + surcharge(p);
      if (H[q.h] === '>') closeInsertion(q, q.h, p.r);
      out.push(q);
    }
    if (p.r < input.refMaxIndex) {
      const q = child(p, 2);
      q.r = p.r + 1;
      if (R[q.r] === '<') closeInsertion(q, p.h, p.r);
      q.pending += RT[q.r] === 0 ? 1 : 2 + surcharge(p);
      if (R[q.r] !== '>' || close(q)) out.push(q);
    }
    if (p.r < input.refMaxIndex && p.h < input.hypMaxIndex) {
      const match = R[p.r + 1] === H[p.h + 1];
      const rt = RT[p.r + 1];
      const ht = HT[p.h + 1];
      if (match || (rt !== 0 && ht !== 0)) {
        const q = child(p, 3);
        q.r = p.r + 1;
        q.h = p.h + 1;
        if (R[q.r] === '<') closeInsertion(q, p.h, p.r);
        if (!match) q.pending += (rt === ht ? 2 : 3) + surcharge(p);
        if (R[q.r] !== '>' || close(q)) out.push(q);
      }
    }
    return out;
  };
  return { expand, copy };
}

function referenceBeamSearch(input, beamSize) {
  if (beamSize < 0) throw new Error('negative beam size');
  const { expand, copy } = referenceSteps(input);
  const projected = (p) => p.settled + p.pending + (p.r !== p.cr && p.h !== p.ch ? p.pending : 0);
  const normalized = (p) => projected(p) / (p.r + p.h + 3);
  const byThenId = (cost) => (x, y) => {
    const cx = cost(x);
    const cy = cost(y);
    if (cx !== cy) return cx - cy;
    return x.id < y.id ? -1 : x.id > y.id ? 1 : 0;
  };

  let beam = [{ h: -1, r: -1, ch: -1, cr: -1, settled: 0, pending: 0, unambiguous: false, ends: [], id: 0n }];
  let bestCost = new Map();
  const finished = [];
  while (beam.length > 0) {
    const candidates = new Map();
    for (const p of beam) {
      if (p.r === input.refMaxIndex && p.h === input.hypMaxIndex) {
        finished.push(copy(p));
        continue;
      }
      for (const c of expand(p)) {
        const k = `${c.h},${c.r},${c.ch},${c.cr}`;
        const s = projected(c);
        if (bestCost.has(k) && s > bestCost.get(k)) continue;
        bestCost.set(k, s);
        if (candidates.has(k) && projected(candidates.get(k)) <= s) continue;
        candidates.set(k, c);
      }
    }
    beam = [...candidates.values()].sort(byThenId(normalized));
    if (beam.length > beamSize) beam = beam.slice(0, beamSize);
    if (beam.length > 0 && beam[0].unambiguous) {
      beam = [beam[0]];
      bestCost = new Map();
    }
  }
  if (finished.length === 0) return [];
  finished.sort(byThenId(projected));
  return finished[0].ends;
}

module.exports = { referenceBeamSearch, referenceSteps };
