// web/test/page-states.test.mjs: states the page once got wrong, each played as a person would:
// a clock run out before a move, a position the engine refuses, a FEN with runs of blanks, a
// finished position set up for analysis, a new game started during an analysis, quick changes
// of position, a finished game's result after its moves change, the keys after a move made with
// the mouse, and a step back or a take-back at once after a move.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { readFile } from 'node:fs/promises';
import {
    AnalysisDepth, AssertLegal, BoardPlacement, ClickSquare, EndgameFen, ItalianFen, OpenPage, StartAnalysis,
    StartClockGame, UseBrowser, WaitForDepth,
} from './page-helpers.mjs';

const shared = UseBrowser();
// Seventeen men of a side: the rules of the board allow it, the engine does not.
const RefusedFen = 'k7/8/8/8/8/PPPPPPPP/PPPPPPPP/K7 w - - 0 1';

test('the clock flags the person the moment their time runs out, before any move', async (t) => {
    const page = await OpenPage(t, shared);
    await StartClockGame(page, 0.02, 0);
    await page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move');
    // 1.2 s on the clock: the loss comes within a tick of it, with no move made.
    await page.waitForFunction(() => document.body.dataset.game === 'over', null, { timeout: 3000 });
    assert.equal(await page.textContent('#game-status'), 'Black wins on time');
    assert.match(await page.textContent('#clock-white'), /0:00/);
    assert.equal(await page.isDisabled('#resign'), true);
});

test('a position the engine refuses is not taken: the board and the analysis keep the last good one', async (t) => {
    const page = await OpenPage(t, shared);
    await StartAnalysis(page, ItalianFen, 6);
    const placement = await BoardPlacement(page);
    await page.fill('#fen', RefusedFen);
    await page.press('#fen', 'Enter');
    await page.waitForFunction(() => !document.getElementById('message').hidden);
    assert.match(await page.textContent('#message'), /^The engine refused the position: illegal FEN: more men than a game can produce\. Still on r1bqkbnr\//);
    assert.equal(await BoardPlacement(page), placement);
    // The analysis of the last good position goes on, its lines and answer moves of that position.
    const depth = await AnalysisDepth(page);
    await WaitForDepth(page, depth + 1);
    AssertLegal(ItalianFen, await page.getAttribute('#pv', 'data-uci'));
    await page.click('#stop');
    await page.waitForSelector('#analysis-status[data-bestmove]', { timeout: 2000 });
    AssertLegal(ItalianFen, await page.getAttribute('#analysis-status', 'data-bestmove'));
});

test('runs of blanks between the fields of a FEN change nothing', async (t) => {
    const page = await OpenPage(t, shared);
    await StartAnalysis(page, `  ${ItalianFen.replace(' b ', '  b\t ').replace(' - ', '   -  ')} `, 6);
    AssertLegal(ItalianFen, await page.getAttribute('#pv', 'data-uci'));
    assert.match(await page.textContent('#pv'), /^3… /);
    assert.equal(await page.isHidden('#message'), true);
});

test('a finished position set up for analysis says what it is', async (t) => {
    const page = await OpenPage(t, shared);
    const cases = [
        ['rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3', 'Checkmate — Black wins'],
        ['r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4', 'Checkmate — White wins'],
        ['7k/5Q2/6K1/8/8/8/8/8 b - - 0 1', 'Stalemate'],
    ];
    for (const [fen, verdict] of cases) {
        await page.fill('#fen', fen);
        await page.click('#analyse');
        await page.waitForFunction((text) => document.getElementById('analysis-status').textContent === text,
            verdict, { timeout: 3000 });
        assert.equal(await page.isDisabled('#stop'), true, fen);
        assert.equal(await page.textContent('#depth'), '–', fen);
    }
});

test('a new game during an analysis ends the analysis at once', async (t) => {
    const page = await OpenPage(t, shared);
    await StartAnalysis(page, ItalianFen, 4);
    await page.selectOption('#side', 'b');
    await page.fill('#move-seconds', '1');
    await page.click('#new-game');
    assert.equal(await page.textContent('#game-status'), 'Kelvara is thinking…');
    assert.equal(await page.textContent('#analysis-status'), '');
    assert.equal(await page.isDisabled('#stop'), true);
    assert.equal(await page.isEnabled('#resign'), true);
});

test('quick changes of position, each side to move, end on the last one', async (t) => {
    const page = await OpenPage(t, shared);
    for (let i = 0; i < 12; ++i) {
        await page.fill('#fen', i % 2 ? ItalianFen : EndgameFen);
        await page.press('#fen', 'Enter');
    }
    // Each position waits for the engine to take it: the last one's lines show once it has
    // (Black's move 3, where the other position's start at White's move 1).
    await page.waitForFunction(() => document.getElementById('pv').textContent.startsWith('3…'), null, { timeout: 5000 });
    await WaitForDepth(page, 6);
    AssertLegal(ItalianFen, await page.getAttribute('#pv', 'data-uci'));
    assert.equal(await BoardPlacement(page), ItalianFen.split(' ')[0]);
});

// The two sizes a page is used at: a desktop's window and a phone's.
const Sizes = [{ width: 1280, height: 800 }, { width: 390, height: 844 }];
const Uci = (page) => page.getAttribute('#moves', 'data-uci');
const StartPlacement = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR';
const AfterE4 = 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR';

test('a finished game\'s result, status and clocks go once its main line changes', async (t) => {
    const page = await OpenPage(t, shared);
    const Result = async () => {
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
        return (await readFile(await download.path(), 'utf8')).match(/^\[Result "(.*)"\]$/m)[1];
    };
    const FlagGame = async () => {
        await StartClockGame(page, 0.02, 0);
        await page.waitForFunction(() => document.body.dataset.game === 'over', null, { timeout: 3000 });
        assert.equal(await page.textContent('#game-status'), 'Black wins on time');
        assert.equal(await Result(), '0-1');
    };
    // A move at the game's end makes it another game.
    await FlagGame();
    await ClickSquare(page, 'e2');
    await ClickSquare(page, 'e4');
    await page.waitForFunction(() => document.getElementById('moves').dataset.uci === 'e2e4');
    assert.equal(await page.textContent('#game-status'), '');
    assert.equal(await page.isHidden('#clocks'), true);
    assert.equal(await page.getAttribute('body', 'data-game'), null);
    assert.equal(await Result(), '*');
    // So does a new position.
    await FlagGame();
    await page.fill('#fen', EndgameFen);
    await page.press('#fen', 'Enter');
    await page.waitForFunction((fen) => document.getElementById('analysis').dataset.fen === fen, EndgameFen);
    assert.equal(await page.textContent('#game-status'), '');
    assert.equal(await page.isHidden('#clocks'), true);
    assert.equal(await Result(), '*');
});

test('after a move made with the mouse, the keys move through the game again', async (t) => {
    for (const size of Sizes) {
        const page = await OpenPage(t, shared, size);
        await ClickSquare(page, 'e2');
        await ClickSquare(page, 'e4');
        await page.waitForFunction(() => document.getElementById('moves').dataset.uci === 'e2e4');
        assert.equal(await BoardPlacement(page), AfterE4);
        await page.keyboard.press('ArrowLeft');
        assert.equal(await BoardPlacement(page), StartPlacement, `${size.width}: Left`);
        await page.keyboard.press('End');
        assert.equal(await BoardPlacement(page), AfterE4, `${size.width}: End`);
    }
});

test('a step back or a take-back at once after a move leaves the board sound', async (t) => {
    for (const size of Sizes) {
        // The page fails the test on the board's warnings.
        const page = await OpenPage(t, shared, size);
        await ClickSquare(page, 'e2');
        await ClickSquare(page, 'e4');
        await page.click('#go-back');
        await page.waitForFunction(() => document.getElementById('moves').dataset.uci === 'e2e4');
        assert.equal(await BoardPlacement(page), StartPlacement, `${size.width}: back`);
        await ClickSquare(page, 'd2');
        await ClickSquare(page, 'd4');
        await page.keyboard.press('ArrowLeft');
        assert.equal(await BoardPlacement(page), StartPlacement, `${size.width}: Left`);
        assert.equal(await page.locator('#moves .variation button.move').textContent(), 'd4');
        // In a game: the person's move taken back while the engine thinks.
        await page.selectOption('#side', 'w');
        await page.fill('#move-seconds', '2');
        await page.click('#new-game');
        await page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move');
        await ClickSquare(page, 'e2');
        await ClickSquare(page, 'e4');
        await page.click('#take-back');
        await page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move');
        assert.equal(await Uci(page), '');
        assert.equal(await BoardPlacement(page), StartPlacement, `${size.width}: take-back`);
    }
});
