'use strict';

// What the command marks each segment as. A segment of `align` is a match,
// a substitution, an insertion or a deletion; where its two sides hold the
// same characters but cut into words differently it is shown as a merge
// (M: reference words run together in one hypothesis word, "sea shells"
// against "seashells" as sea|sea and shells|shells, each side a piece of
// "seashells") or a split (P: one reference word read as several hypothesis
// words, "thankyou" against "thank you"), never as a substitution; the same
// words on both sides are shown as a match whatever the walk paid. The word
// error rate counts a merge of k reference words as one substitution and
// k - 1 deletions, and a split into k hypothesis words as one substitution
// and k - 1 insertions (the word-level edit distance knows no joined words).
// Linear in the segments.

const MARKS = { match: '', substitution: 'S', insertion: 'I', deletion: 'D', merge: 'M', split: 'P' };

const squashed = (text) => text.replace(/\s+/gu, '');

/** Whether a word of `words` reaches outside `span`: the span holds a piece of it. */
function holdsPiece(words, span) {
  return words.some((word) => word.start < span.start || word.end > span.end);
}

/**
 * @param {import('../segments').Segment} segment
 * @returns {'match'|'substitution'|'insertion'|'deletion'|'merge'|'split'}
 */
function displayType(segment) {
  if (segment.type !== 'substitution' || !segment.refSpan || !segment.hypSpan) return segment.type;
  if (squashed(segment.refSpan.text) !== squashed(segment.hypSpan.text)) return 'substitution';
  const hypPiece = holdsPiece(segment.hypWords, segment.hypSpan);
  if (hypPiece || segment.refWords.length > segment.hypWords.length) return 'merge';
  if (segment.hypWords.length > segment.refWords.length) return 'split';
  // the same words (a walk that strayed and came back): shown as the match it is
  return 'match';
}

module.exports = { displayType, MARKS };
