'use strict';

// The events of a displayed alignment: how many of its segments are
// matches, substitutions, deletions and insertions. These are what the
// marker line shows; they can differ from the word-level edit distance of
// the error rates, since one segment may cover a merged or split word. Linear
// in the number of segments.

const EVENT_KEYS = ['matches', 'substitutions', 'deletions', 'insertions'];
const KEY_OF_TYPE = { match: 'matches', substitution: 'substitutions', deletion: 'deletions', insertion: 'insertions' };

/** @param {{ type: string }[]} segments */
function alignmentEvents(segments) {
  const events = { matches: 0, substitutions: 0, deletions: 0, insertions: 0 };
  for (const segment of segments) events[KEY_OF_TYPE[segment.type]] += 1;
  return events;
}

function addEvents(total, events) {
  for (const key of EVENT_KEYS) total[key] += events[key];
  return total;
}

/** Whether the alignment's S, D and I differ from those of the word error rate. */
function eventsDiffer(events, wer) {
  return (
    events.substitutions !== wer.substitutions || events.deletions !== wer.deletions || events.insertions !== wer.insertions
  );
}

module.exports = { alignmentEvents, addEvents, eventsDiffer };
