# Word and character error rates with S/D/I from python-Levenshtein's editops,
# the work errorRates does, timed per pair over the pairs read from stdin
# (JSON: {"pairs": [[ref, hyp], ...], "repeat": r}). Words are mapped to one
# private character each so that editops aligns word sequences. Prints JSON:
# the median seconds per pair over the repeats and the summed counts.
import json
import sys
import time

import Levenshtein


def counts(ops):
    s = d = i = 0
    for op, _, _ in ops:
        if op == 'replace':
            s += 1
        elif op == 'delete':
            d += 1
        else:
            i += 1
    return s, d, i


def score(ref, hyp):
    ref_words = ref.split()
    hyp_words = hyp.split()
    ids = {}
    for word in ref_words + hyp_words:
        if word not in ids:
            ids[word] = chr(0xF0000 + len(ids))
    ref_ids = ''.join(ids[w] for w in ref_words)
    hyp_ids = ''.join(ids[w] for w in hyp_words)
    wer = counts(Levenshtein.editops(ref_ids, hyp_ids)) + (len(ref_words),)
    cer = counts(Levenshtein.editops(' '.join(ref_words), ' '.join(hyp_words))) + (len(' '.join(ref_words)),)
    return wer, cer


def main():
    request = json.load(sys.stdin)
    pairs = request['pairs']
    times = []
    totals = None
    for _ in range(request['repeat']):
        start = time.perf_counter()
        results = [score(ref, hyp) for ref, hyp in pairs]
        times.append((time.perf_counter() - start) / len(pairs))
        totals = [sum(r[level][k] for r in results) for level in range(2) for k in range(4)]
    times.sort()
    json.dump({'secondsPerPair': times[len(times) // 2], 'totals': totals}, sys.stdout)


main()
