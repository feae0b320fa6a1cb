// web/test/review.test.mjs: the review runner over a stand-in engine: one search at a time in
// the game's order, scores turned to White's side, finished games not searched, progress, a
// cancel during a search, and a draw that only the game's past gives searched again.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { CancelToken, ReviewPositions } from 'kelvara/review';

const Start = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const AfterE4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1';
// The fool's mate, as the game's moves from the start.
const Mated = { fen: Start, moves: ['f2f3', 'e7e5', 'g2g4', 'd8h4'] };
const Stalemate = '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1';

// Answers each search with the score the test gives for its position (a FEN, or the moves
// from the start), and the line of lines (e2e4 by default); with hold set, a search runs until
// stop().
function FakeEngine(scores, { hold = false, lines = {} } = {}) {
    const engine = {
        sent: [],
        searches: [],
        running: null,
        send(line) {
            engine.sent.push(line);
        },
        stop() {
            engine.sent.push('stop');
            engine.running?.();
        },
        analyse(fen, limits) {
            assert.equal(engine.running, null, 'a search started while one ran');
            engine.searches.push({ fen, limits });
            const key = typeof fen === 'string' ? fen : fen.moves.join(' ');
            const pv = lines[key] ?? ['e2e4'];
            const result = { bestMove: pv[0], ponder: pv[1] ?? null, score: scores[key], depth: 9, pv };
            return new Promise((resolve) => {
                engine.running = () => {
                    engine.running = null;
                    resolve(result);
                };
                if (!hold) setTimeout(engine.running, 1);
            });
        },
    };
    return engine;
}

test('each position searched in turn at the limits, from a new game; the scores from White', async () => {
    const afterF3 = { fen: Start, moves: ['f2f3'] };
    const engine = FakeEngine({ [Start]: { cp: 30 }, [AfterE4]: { mate: -3 }, f2f3: { cp: 40 } });
    const progress = [];
    const review = await ReviewPositions(engine, [Start, AfterE4, afterF3, Mated, Stalemate], { nodes: 5000 },
        { onProgress: (step) => progress.push(step) });
    assert.equal(engine.sent[0], 'ucinewgame');
    // The position with the moves to it goes to the engine as it is.
    assert.deepEqual(engine.searches, [Start, AfterE4, afterF3].map((fen) => ({ fen, limits: { nodes: 5000 } })));
    // Black to move and mated in 3 is White mating in 3, Black to move and 40 up is White 40
    // down; the mate and the stalemate on the board need no search.
    assert.deepEqual(review, {
        evaluations: [{ cp: 30 }, { mate: 3 }, { cp: -40 }, { winner: 'b' }, { cp: 0 }],
        bestMoves: ['e2e4', 'e2e4', 'e2e4', '', ''],
        complete: true,
    });
    assert.deepEqual(progress.map((step) => `${step.done}/${step.total}`), ['1/5', '2/5', '3/5', '4/5', '5/5']);
    assert.deepEqual(progress[1].evaluation, { mate: 3 });
});

test('a cancel during a search stops it, drops its answer and starts no other', async () => {
    const engine = FakeEngine({ [Start]: { cp: 30 }, [AfterE4]: { cp: 20 } }, { hold: true });
    const token = CancelToken();
    const done = [];
    const running = ReviewPositions(engine, [Start, AfterE4, Start], { depth: 10 },
        { token, onProgress: (step) => done.push(step.done) });
    // The first search is let go, the second cancelled while it runs.
    await new Promise((resolve) => setTimeout(resolve, 5));
    engine.running();
    await new Promise((resolve) => setTimeout(resolve, 5));
    assert.equal(engine.searches.length, 2);
    token.cancel();
    token.cancel();
    const review = await running;
    assert.deepEqual(review, { evaluations: [{ cp: 30 }], bestMoves: ['e2e4'], complete: false });
    assert.deepEqual(done, [1]);
    assert.deepEqual(engine.sent, ['ucinewgame', 'stop']);
    assert.equal(engine.searches.length, 2);
    assert.equal(token.onCancel, null, 'the ended review still holds the token');
});

test('a token cancelled before the review starts searches nothing', async () => {
    const engine = FakeEngine({});
    const token = CancelToken();
    token.cancel();
    const review = await ReviewPositions(engine, [Start], { movetime: 100 }, { token });
    assert.deepEqual(review, { evaluations: [], bestMoves: [], complete: false });
    assert.equal(engine.searches.length, 0);
});

test("a draw whose line runs into the game's past once is searched again from the position alone", async () => {
    // White shuffles its king, Black its own: after 2... Ke7, 3. Kd3 would meet the position
    // after 1. Kd3 a second time, which the engine counts a draw.
    const fen = 'r7/4kppp/8/8/8/8/4KPPP/8 w - - 0 1';
    const moves = ['e2d3', 'e7d7', 'd3d2', 'd7e7'];
    const alone = 'r7/4kppp/8/8/8/8/3K1PPP/8 w - - 4 3';
    // The game's moves, the line the search with them answers, and what the review keeps.
    const cases = [
        [moves, 'd2d3 e7d7', { searches: 2, evaluation: { cp: -600 }, bestMove: 'g2g3' }],
        // A draw with no repetition in its line stands.
        [moves, 'd2e2 e7d7', { searches: 1, evaluation: { cp: 0 }, bestMove: 'd2e2' }],
        // Met twice before, the position the line runs into is there the third time: a true draw.
        [[...moves, 'd2d3', 'e7d7', 'd3d2', 'd7e7'], 'd2d3', { searches: 1, evaluation: { cp: 0 }, bestMove: 'd2d3' }],
    ];
    for (const [played, line, expected] of cases) {
        const key = played.join(' ');
        const engine = FakeEngine({ [key]: { cp: 0 }, [alone]: { cp: -600 } },
            { lines: { [key]: line.split(' '), [alone]: ['g2g3'] } });
        const review = await ReviewPositions(engine, [{ fen, moves: played }], { nodes: 1000 });
        assert.deepEqual(engine.searches.map((search) => search.fen), [{ fen, moves: played }, alone].slice(0, expected.searches), line);
        assert.deepEqual({ searches: engine.searches.length, evaluation: review.evaluations[0], bestMove: review.bestMoves[0] },
            expected, line);
    }
});
