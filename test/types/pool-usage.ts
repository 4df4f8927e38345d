// Typed usage of the worker-thread pool's declarations; the wrong usages must fail.

import sorvik = require('../../index.js');

async function usePool(): Promise<number> {
  const pool: sorvik.Pool = sorvik.createPool({ threads: 2 });
  const segments: sorvik.AlignmentSegment[] = await pool.align('the cat', 'the bat', { beamSize: 10 });
  const rates = await pool.errorRates('a b', 'a c');
  const threads: number = pool.threads;
  // @ts-expect-error a classifier function cannot cross to a worker thread
  pool.align('a', 'b', { charType: () => 1 });
  // @ts-expect-error the thread count is a number
  sorvik.createPool({ threads: '2' });
  // @ts-expect-error the results are Promises
  const direct: sorvik.AlignmentSegment[] = pool.align('a', 'b');
  await pool.close();
  return segments.length + rates.wer.rate + threads + direct.length;
}

export { usePool };
