// web/test/page-board.test.mjs: the analysis board as a chess player uses it: the evaluation
// bar, the best move's arrow and the line in standard notation, the marks on the board, the
// move list with its keys, take-backs, the flip, a game from the shown position, promotion by
// the board's dialog, the levels, and the settings kept over a reload.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Chess } from 'chess.js';
import {
    AssertLegal, BoardPlacement, ClickSquare, ItalianFen, OpenPage, PlayByClicks, StartAnalysis, UseBrowser,
    WaitForDepth,
} from './page-helpers.mjs';

const shared = UseBrowser();

const Placement = (fen) => fen.split(' ')[0];
const MoveListText = (page) => page.$$eval('#moves button.move', (buttons) => buttons.map((b) => b.textContent).join(' '));
const MarkedSquares = (page, type) => page.$$eval(`#board .markers use.${type}`,
    (uses) => uses.map((use) => use.parentNode.dataset.square).sort().join(' '));

test('an analysis shows the bar, the arrow and the line; a move of the line steps into it', async (t) => {
    const page = await OpenPage(t, shared);
    await StartAnalysis(page, ItalianFen, 8);
    assert.match(await page.getAttribute('#eval-bar', 'data-score'), /^[+-]\d+\.\d\d$/);
    // The arrow shows the line's first move, whichever line the deepening analysis shows now.
    await page.waitForFunction(() => document.querySelector('#board .arrows g.arrow')?.dataset.arrow ===
        document.getElementById('pv').dataset.uci.slice(0, 4), null, { timeout: 3000 });
    // The line as shown, with its buttons, read in the same moment as its third move is
    // clicked, since the analysis goes on deepening and may show another line any time.
    const { pv, buttons } = await page.evaluate(() => {
        const line = document.getElementById('pv');
        const shown = { pv: line.dataset.uci.split(' '), buttons: [...line.querySelectorAll('button')].map((button) => button.textContent) };
        line.querySelector('button[data-ply="2"]').click();
        return shown;
    });
    // The line in standard notation, as chess.js writes it.
    const chess = new Chess(ItalianFen);
    const sans = pv.slice(0, 3).map((uci) => chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }).san);
    assert.deepEqual(buttons.slice(0, 3), sans);
    // Its third move: the game takes the three moves, and the analysis follows to White's move 5.
    await page.waitForFunction(() => document.getElementById('pv').textContent.startsWith('5.'), null, { timeout: 5000 });
    assert.equal(await MoveListText(page), sans.join(' '));
    assert.equal(await BoardPlacement(page), Placement(chess.fen()));
    AssertLegal(chess.fen(), await page.getAttribute('#pv', 'data-uci'));
});

test('a mate is scored as M and the moves to it, from White\'s side', async (t) => {
    const page = await OpenPage(t, shared);
    for (const [fen, score] of [['6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1', 'M1'], ['3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1', '-M1']]) {
        await StartAnalysis(page, fen, 3);
        assert.equal(await page.textContent('#score'), score, fen);
        assert.equal(await page.getAttribute('#eval-bar', 'data-score'), score, fen);
    }
});

test('legal-move dots, the last move and a king in check are marked', async (t) => {
    const page = await OpenPage(t, shared);
    await ClickSquare(page, 'g1');
    assert.equal(await MarkedSquares(page, 'marker-dot'), 'f3 h3');
    await ClickSquare(page, 'f3');
    await page.waitForFunction(() => document.getElementById('moves').dataset.uci === 'g1f3');
    assert.equal(await MarkedSquares(page, 'marker-dot'), '');
    await page.waitForFunction(() => document.querySelectorAll('#board .markers use.marker-square').length === 2);
    assert.equal(await MarkedSquares(page, 'marker-square'), 'f3 g1');
    await page.fill('#fen', '4k3/8/8/8/8/8/8/4K2R w K - 0 1');
    await page.press('#fen', 'Enter');
    await page.waitForFunction(() => document.getElementById('analysis-status').textContent === 'Analysing…');
    await PlayByClicks(page, ['h1h8']);
    await page.waitForFunction(() => document.querySelector('#board .markers use.marker-circle-danger-filled'));
    assert.equal(await MarkedSquares(page, 'marker-circle-danger-filled'), 'e8');
});

test('the move list and the keys Left, Right, Home and End go to any position, the analysis following', async (t) => {
    const page = await OpenPage(t, shared);
    await PlayByClicks(page, ['e2e4', 'e7e5', 'g1f3', 'b8c6']);
    assert.equal(await MoveListText(page), 'e4 e5 Nf3 Nc6');
    assert.deepEqual(await page.$$eval('#moves .move-number', (numbers) => numbers.map((n) => n.textContent)), ['1.', '2.']);
    const positions = [new Chess()];
    for (const move of ['e4', 'e5', 'Nf3', 'Nc6']) {
        const next = new Chess(positions.at(-1).fen());
        next.move(move);
        positions.push(next);
    }
    await page.click('#analyse');
    await WaitForDepth(page, 4);
    await page.locator('h1').click();
    for (const [key, index] of [['Home', 0], ['ArrowRight', 1], ['End', 4], ['ArrowLeft', 3], ['ArrowLeft', 2]]) {
        await page.keyboard.press(key);
        assert.equal(await BoardPlacement(page), Placement(positions[index].fen()), key);
    }
    assert.equal(await page.getAttribute('#moves button[aria-current]', 'data-index'), '2');
    // The analysis is of the shown position, after 1. e4 e5.
    await page.waitForFunction(() => document.getElementById('pv').textContent.startsWith('2.'), null, { timeout: 5000 });
    AssertLegal(positions[2].fen(), await page.getAttribute('#pv', 'data-uci'));
    await page.click('#moves button[data-index="1"]');
    assert.equal(await BoardPlacement(page), Placement(positions[1].fen()));
    assert.equal(await page.inputValue('#fen'), positions[1].fen());
});

test('in a game: take back, flip, and a new game from an earlier position that keeps the moves after it', async (t) => {
    const page = await OpenPage(t, shared);
    await page.selectOption('#side', 'w');
    await page.fill('#move-seconds', '0.05');
    await page.click('#new-game');
    const YourMove = () => page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move',
        null, { timeout: 10000 });
    await YourMove();
    await PlayByClicks(page, ['e2e4']);
    await page.waitForFunction(() => document.getElementById('moves').dataset.uci.split(' ').length === 2);
    await YourMove();
    // The person's move and the engine's reply go.
    await page.click('#take-back');
    await YourMove();
    assert.equal(await page.getAttribute('#moves', 'data-uci'), '');
    assert.equal(await BoardPlacement(page), Placement(new Chess().fen()));
    // The board turns: h8 comes to the bottom left.
    const corner = async () => (await page.locator('#board rect[data-square=h8]').boundingBox()).y >
        (await page.locator('#board rect[data-square=a1]').boundingBox()).y;
    assert.equal(await corner(), false);
    await page.click('#flip');
    await page.waitForFunction(() => document.querySelector('#board rect[data-square=h8]').getBoundingClientRect().y >
        document.querySelector('#board rect[data-square=a1]').getBoundingClientRect().y);
    // A new game from an earlier position of the game, as Black: the moves after it stay, and
    // the game's own become a variation.
    await PlayByClicks(page, ['d2d4']);
    await page.waitForFunction(() => document.getElementById('moves').dataset.uci.split(' ').length === 2);
    await YourMove();
    await page.click('#resign');
    assert.match(await page.textContent('#game-status'), /^White resigned — Black wins$/);
    await page.click('#go-back');
    await page.selectOption('#side', 'b');
    await page.click('#play-from-here');
    await YourMove();
    assert.equal(await page.getAttribute('#moves', 'data-uci'), 'd2d4 d7d5');
    await PlayByClicks(page, ['g8f6']);
    await page.waitForFunction(() => document.getElementById('moves').dataset.uci.split(' ').length === 3);
    assert.match(await page.getAttribute('#moves', 'data-uci'), /^d2d4 g8f6 [a-h][1-8][a-h][1-8]$/);
    assert.equal(await page.textContent('#moves .variation button.move'), 'Nf6');
});

test('Analyse during a game asks first, then ends it and analyses its position', async (t) => {
    const page = await OpenPage(t, shared);
    await page.selectOption('#side', 'w');
    await page.selectOption('#time-kind', 'clock');
    await page.click('#new-game');
    await page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move');
    await PlayByClicks(page, ['e2e4']);
    await page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move', null, { timeout: 15000 });
    const clock = await page.textContent('#clock-white');
    // The game goes on until the person says it ends.
    await page.click('#analyse');
    assert.equal(await page.textContent('#ask-text'), 'End the game against Kelvara to analyse?');
    await page.click('#ask-no');
    assert.equal(await page.textContent('#game-status'), 'Your move');
    await page.click('#analyse');
    await page.click('#ask-yes');
    assert.equal(await page.textContent('#game-status'), 'Game left for the analysis');
    assert.equal(await page.isDisabled('#resign'), true);
    await WaitForDepth(page, 4);
    assert.match(await page.textContent('#pv'), /^2\. /);
    // The clock stopped with the game.
    await page.waitForTimeout(1200);
    assert.equal(await page.textContent('#clock-white'), clock);
});

test('a promotion takes its piece from the board\'s dialog', async (t) => {
    const page = await OpenPage(t, shared);
    await page.fill('#fen', '8/P6k/8/8/8/8/6K1/8 w - - 0 1');
    await page.press('#fen', 'Enter');
    await page.waitForFunction(() => document.getElementById('analysis-status').textContent === 'Analysing…');
    await ClickSquare(page, 'a7');
    await ClickSquare(page, 'a8');
    await page.click('#board .promotion-dialog-button-group[data-piece=wn]');
    await page.waitForFunction(() => document.getElementById('moves').dataset.uci === 'a7a8n');
    assert.equal(await MoveListText(page), 'a8=N');
    assert.equal(await BoardPlacement(page), 'N7/7k/8/8/8/8/6K1/8');
});

test('a level is a search limit: at the beginner\'s level the engine looks one move ahead', async (t) => {
    const page = await OpenPage(t, shared);
    await page.selectOption('#level', '1');
    await page.selectOption('#side', 'b');
    await page.click('#new-game');
    await page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move', null, { timeout: 10000 });
    const log = await page.textContent('#engine-log');
    assert.match(log, /^info depth 1 /m);
    assert.doesNotMatch(log, /^info depth 2 /m);
});

test('the settings are kept over a reload', async (t) => {
    const page = await OpenPage(t, shared);
    await page.selectOption('#level', '5');
    await page.selectOption('#side', 'b');
    await page.selectOption('#time-kind', 'clock');
    await page.fill('#clock-minutes', '5');
    await page.press('#clock-minutes', 'Tab');
    await page.selectOption('#scheme', 'dark');
    await page.check('#sounds');
    await page.click('#flip');
    await page.reload();
    await page.waitForSelector('body[data-engine=ready]');
    assert.equal(await page.inputValue('#level'), '5');
    assert.equal(await page.inputValue('#side'), 'b');
    assert.equal(await page.inputValue('#time-kind'), 'clock');
    assert.equal(await page.isVisible('#clock-minutes'), true);
    assert.equal(await page.inputValue('#clock-minutes'), '5');
    assert.equal(await page.isChecked('#sounds'), true);
    assert.equal(await page.getAttribute('html', 'data-scheme'), 'dark');
    await page.waitForFunction(() => document.querySelector('#board rect[data-square=h8]').getBoundingClientRect().y >
        document.querySelector('#board rect[data-square=a1]').getBoundingClientRect().y);
});
