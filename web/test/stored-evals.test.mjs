// web/test/stored-evals.test.mjs: a game's [%eval] comments become the page's evaluations,
// from White's side, and a line without them has none.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { StoredEvaluation, StoredEvaluations } from '../src/stored-evals.js';

test('the evaluations a game brings in its comments', () => {
    const Cases = [
        [['[%eval 0.17]'], { cp: 17 }],
        [['a slip [%eval -1.5,24] [%clk 0:02:58]'], { cp: -150 }],
        [['[%eval #3]'], { mate: 3 }],
        [['[%eval #-2]'], { mate: -2 }],
        [['no eval', '[%eval 0.0]'], { cp: 0 }],
        [['[%eval nonsense]'], null],
        [[], null],
    ];
    for (const [comments, evaluation] of Cases) assert.deepEqual(StoredEvaluation(comments), evaluation, comments.join('|'));
    assert.deepEqual(StoredEvaluations([{ comments: [] }, { comments: ['[%eval 0.3]'] }, { comments: [] }]),
        [null, { cp: 30 }, null]);
    assert.equal(StoredEvaluations([{ comments: [] }, { comments: ['just words'] }]), null);
});
