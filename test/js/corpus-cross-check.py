# Edit counts of text pairs from two independent edit-distance libraries, for
# the corpus cross-check test: reads one JSON array of pairs on stdin and
# writes one JSON array of results on stdout. Costs O(m n) per pair, in C for
# python-Levenshtein and in Python for the nltk matrix (about 10 s for the
# corpus; skipped above NLTK_MATRIX_LIMIT units a side, where only
# python-Levenshtein runs).
#
# Input pair: {"ref": [unit, ...], "hyp": [unit, ...]} where a unit is a word
# or a character (one code point). Output per pair:
#   {"levenshteinDistance": d, "editopsTotal": e,
#    "nltkDistance": d or null,
#    "walk": {"substitutions": s, "deletions": d, "insertions": i} or null}
# python-Levenshtein compares strings, so each distinct unit becomes one code
# point of the private planes (the same unit, the same code point, in both
# texts). The walk runs over nltk's own Levenshtein matrix from the last cell
# to the first, taking a match first, then a substitution, then a deletion
# (a reference unit alone), then an insertion: the order the package
# documents. nltk's own edit_distance_align breaks ties by the smallest
# predecessor instead, and python-Levenshtein's editops prefers to keep the
# direction it last moved in, so neither split can be compared directly; their
# totals can.
import json
import sys

import Levenshtein
from nltk.metrics import distance as nltk_distance

NLTK_MATRIX_LIMIT = 2000


def as_code_points(units, ids):
    return ''.join(chr(0xF0000 + ids.setdefault(unit, len(ids))) for unit in units)


def nltk_matrix(ref, hyp):
    lev = nltk_distance._edit_dist_init(len(ref) + 1, len(hyp) + 1)
    for i in range(1, len(ref) + 1):
        for j in range(1, len(hyp) + 1):
            nltk_distance._edit_dist_step(lev, i, j, ref, hyp, 0, 0)
    return lev


def walk(lev, ref, hyp):
    counts = {'substitutions': 0, 'deletions': 0, 'insertions': 0}
    i, j = len(ref), len(hyp)
    while i > 0 or j > 0:
        if i > 0 and j > 0 and ref[i - 1] == hyp[j - 1]:
            i, j = i - 1, j - 1
        elif i > 0 and j > 0 and lev[i][j] == lev[i - 1][j - 1] + 1:
            counts['substitutions'] += 1
            i, j = i - 1, j - 1
        elif i > 0 and lev[i][j] == lev[i - 1][j] + 1:
            counts['deletions'] += 1
            i -= 1
        else:
            counts['insertions'] += 1
            j -= 1
    return counts


def check(pair):
    ref, hyp = pair['ref'], pair['hyp']
    ids = {}
    ref_string, hyp_string = as_code_points(ref, ids), as_code_points(hyp, ids)
    result = {
        'levenshteinDistance': Levenshtein.distance(ref_string, hyp_string),
        'editopsTotal': len(Levenshtein.editops(ref_string, hyp_string)),
        'nltkDistance': None,
        'walk': None,
    }
    if max(len(ref), len(hyp)) <= NLTK_MATRIX_LIMIT:
        lev = nltk_matrix(ref, hyp)
        result['nltkDistance'] = lev[len(ref)][len(hyp)]
        result['walk'] = walk(lev, ref, hyp)
    return result


# The matrix is filled by nltk's own edit_distance steps; that they still
# compute what its public function does is checked on a case of each kind.
for ref, hyp in (('kitten', 'sitting'), (['a', 'b', 'c'], ['b', 'c', 'd', 'e'])):
    if nltk_matrix(ref, hyp)[len(ref)][len(hyp)] != nltk_distance.edit_distance(ref, hyp):
        raise SystemExit('the nltk matrix disagrees with nltk edit_distance')

json.dump([check(pair) for pair in json.load(sys.stdin)], sys.stdout)
