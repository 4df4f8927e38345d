'use strict';

// errorRates with grapheme clusters against code points on long texts
// (20,000 and 100,000 words): the clusters are found piece by piece, so the
// ratio stays about flat as the texts grow. Medians of interleaved rounds.

const { errorRates } = require('..');

const rounds = 3;
for (const count of [20000, 100000]) {
  const words = Array.from({ length: count }, (_, k) => `wörd${k % 97}é`);
  const ref = words.join(' ');
  const hyp = words.map((word, k) => (k % 500 === 0 ? 'x' : word)).join(' ');
  const times = { codePoints: [], graphemes: [] };
  for (let round = 0; round < rounds; round += 1) {
    for (const characters of ['codePoints', 'graphemes']) {
      const started = process.hrtime.bigint();
      errorRates(ref, hyp, { characters });
      times[characters].push(Number(process.hrtime.bigint() - started) / 1e6);
    }
  }
  const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
  const [c, g] = [median(times.codePoints), median(times.graphemes)];
  console.log(`${count} words (${ref.length} UTF-16 units): code points ${c.toFixed(0)} ms, graphemes ${g.toFixed(0)} ms (${(g / c).toFixed(2)} x)`);
}
