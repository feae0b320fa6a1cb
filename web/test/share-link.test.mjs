// web/test/share-link.test.mjs: a link carries the start position, the moves and the move shown
// and reads back as the same; an address that is no link is none, and a link that is no game is
// refused with its reason.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { INITIAL_FEN } from 'chessops/fen';
import { LinkOf, ReadLink } from '../src/share-link.js';

const Endgame = '8/5k2/8/3P4/8/8/5K2/8 w - - 0 1';

test('a link reads back as what it shows', () => {
    const Cases = [
        [{ fen: INITIAL_FEN, moves: [], shown: 0 }, ''],
        [{ fen: INITIAL_FEN, moves: ['e2e4', 'e7e5', 'g1f3'], shown: 3 }, '#moves=e2e4+e7e5+g1f3'],
        [{ fen: INITIAL_FEN, moves: ['e2e4', 'e7e5'], shown: 0 }, '#moves=e2e4+e7e5&shown=0'],
        [{ fen: Endgame, moves: ['d5d6', 'f7e6', 'd6d7'], shown: 2 }, null],
        [{ fen: '8/P6k/8/8/8/8/6K1/8 w - - 0 1', moves: ['a7a8q'], shown: 1 }, null],
    ];
    for (const [shown, link] of Cases) {
        const made = LinkOf(shown);
        if (link !== null) assert.equal(made, link);
        assert.deepEqual(ReadLink(made), made ? shown : null, made);
    }
    // A FEN with runs of blanks, and an address as a person may type it.
    assert.deepEqual(ReadLink(`#fen=${encodeURIComponent('8/5k2/8/3P4/8/8/5K2/8   w - -  0 1')}`),
        { fen: Endgame, moves: [], shown: 0 });
    assert.equal(ReadLink('#'), null);
    assert.equal(ReadLink('#section-2'), null);
});

test('a link whose position, moves or shown move are no game is refused with the reason', () => {
    const Cases = [
        ['#fen=8/8/8/8/8/8/8/8+w+-+-+0+1', /position is no position/],
        ['#fen=nonsense', /position is no position/],
        ['#moves=e2e4+e2e4', /move 2, e2e4, is not legal/],
        ['#moves=e2e4+zz', /move 2, zz, is not legal/],
        ['#moves=e2e4&shown=2', /shows move 2 of a game of 1/],
        ['#moves=e2e4&shown=-1', /shows move -1/],
        ['#moves=e2e4&shown=one', /shows move one/],
    ];
    for (const [hash, reason] of Cases) assert.match(ReadLink(hash).error ?? '', reason, hash);
});
