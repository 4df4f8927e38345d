'use strict';

// The events of a displayed alignment: how many of its segments are
// matches, substitutions, deletions, insertions, merges and splits, exactly
// the marks that the marker line shows (see display-marks.js). They can
// differ from the word-level edit distance of the error rates, since one
// segment may cover a merged or split word. Linear in the number of
// segments.

const { displayType } = require('./display-marks');

const EVENT_KEYS = ['matches', 'substitutions', 'deletions', 'insertions', 'merges', 'splits'];
const KEY_OF_TYPE = {
  match: 'matches',
  substitution: 'substitutions',
  deletion: 'deletions',
  insertion: 'insertions',
  merge: 'merges',
  split: 'splits',
};

/** @param {import('../segments').Segment[]} segments */
function alignmentEvents(segments) {
  const events = { matches: 0, substitutions: 0, deletions: 0, insertions: 0, merges: 0, splits: 0 };
  for (const segment of segments) events[KEY_OF_TYPE[displayType(segment)]] += 1;
  return events;
}

/** The marks counted, as the alignment line shows them: "S 1, D 0, I 0, M 2, P 0". */
function eventCounts(events) {
  return `S ${events.substitutions}, D ${events.deletions}, I ${events.insertions}, M ${events.merges}, P ${events.splits}`;
}

function addEvents(total, events) {
  for (const key of EVENT_KEYS) total[key] += events[key];
  return total;
}

/** Whether the alignment's marks count otherwise than the word error rate's S, D and I. */
function eventsDiffer(events, wer) {
  return (
    events.substitutions !== wer.substitutions ||
    events.deletions !== wer.deletions ||
    events.insertions !== wer.insertions ||
    events.merges > 0 ||
    events.splits > 0
  );
}

module.exports = { alignmentEvents, addEvents, eventsDiffer, eventCounts, EVENT_KEYS };
