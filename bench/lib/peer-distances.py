# The Python peers of bench/peers.js, timed in one long-lived process so that
# their rounds interleave with the package's: edlib's global edit distance
# (python3-edlib) and python-Levenshtein's distance (python3-levenshtein).
# Reads one JSON line {"cases": {name: [[ref, hyp], ...]}}, answers with the
# libraries it could import, then for each line "<case> <library> <ms>" times
# every pair of the case, repeated for at least that many milliseconds, and prints
# {"ns": nanoseconds per pair, "cpuNs": the process's CPU time per pair,
# "sum": the distances summed}.
import json
import sys
import time

libraries = {}
try:
    import edlib

    libraries['edlib'] = lambda a, b: edlib.align(a, b, mode='NW', task='distance')['editDistance']
except ImportError:
    pass
try:
    import Levenshtein

    libraries['python-Levenshtein'] = Levenshtein.distance
except ImportError:
    pass


def main():
    cases = json.loads(sys.stdin.readline())['cases']
    print(json.dumps({'libraries': sorted(libraries)}), flush=True)
    for line in sys.stdin:
        name, library, milliseconds = line.rstrip('\n').rsplit(' ', 2)
        distance = libraries[library]
        pairs = cases[name]
        total = 0
        repeats = 0
        cpu_start = time.process_time()
        start = time.perf_counter()
        while True:
            total = 0
            for a, b in pairs:
                total += distance(a, b)
            repeats += 1
            elapsed = time.perf_counter() - start
            if elapsed >= float(milliseconds) / 1000:
                break
        cpu = time.process_time() - cpu_start
        per_pair = 1e9 / (repeats * len(pairs))
        print(json.dumps({'ns': elapsed * per_pair, 'cpuNs': cpu * per_pair, 'sum': total}), flush=True)


main()
