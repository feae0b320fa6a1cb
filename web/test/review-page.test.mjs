// web/test/review-page.test.mjs: PGN in and out and the review of a game in headless Chromium,
// used as a person would: a PGN pasted or opened, a review run and cancelled, its graph
// clicked, the game copied and downloaded as PGN with the review's evaluations and marks.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import { startEngine } from 'kelvara';
import { EvalText } from '../src/pgn.js';
import { ReviewPositions } from 'kelvara/review';
import { Module } from './engine-process.mjs';
import { BoardPlacement, ClickSquare, OpenPage, UseBrowser } from './page-helpers.mjs';

const shared = UseBrowser();
const FortyMoves = join(dirname(fileURLToPath(import.meta.url)), 'data/forty-moves.pgn');
const Scholar = `[Event "Club night"]
[Site "?"]
[Date "2026.12.30"]
[Round "2"]
[White "Ann"]
[Black "Bob"]
[Result "1-0"]
[TimeControl "180+2"]

1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0`;

function Placement(moves) {
    const chess = new Chess();
    for (const move of moves) chess.move(move);
    return { placement: chess.fen().split(' ')[0], fen: chess.fen() };
}

// Every text the element shows, from now on, collected in the page.
async function RecordTexts(page, selector) {
    await page.evaluate((selector) => {
        const element = document.querySelector(selector);
        window.recordedTexts = [];
        new MutationObserver(() => window.recordedTexts.push(element.textContent))
            .observe(element, { childList: true, characterData: true, subtree: true });
    }, selector);
    return () => page.evaluate(() => window.recordedTexts);
}

// Waits for the board to show the placement; fails with what it shows after 5 s.
async function AssertShows(page, placement) {
    const deadline = Date.now() + 5000;
    let shown;
    while ((shown = await BoardPlacement(page)) !== placement && Date.now() < deadline) {
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
    assert.equal(shown, placement);
}

test('a pasted PGN reviewed: progress, graph, marks and summary; the graph clicked; the PGN out', async (t) => {
    const page = await OpenPage(t, shared);
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.fill('#pgn-text', Scholar);
    await page.click('#pgn-load');
    // The game is the page's once the engine has taken its starting position.
    await page.waitForFunction(() => document.getElementById('pgn-status').textContent !== '');
    assert.equal(await page.textContent('#pgn-status'), 'Loaded the PGN: Ann – Bob, 7 moves');
    assert.equal(await page.locator('#moves button[data-index]').count(), 7);
    await AssertShows(page, Placement(['e4', 'e5', 'Bc4', 'Nc6', 'Qh5', 'Nf6', 'Qxf7#']).placement);

    // The review, at a small node count.
    const progress = await RecordTexts(page, '#review-count');
    await page.selectOption('#review-kind', 'nodes');
    await page.fill('#review-amount', '20000');
    await page.click('#review-start');
    await page.waitForSelector('#review-panel[data-review=done]', { timeout: 20000 });
    // The count went up position by position (two set in one task show as one).
    const counts = (await progress()).map((text) => Number(text.match(/^(\d+) of 8 positions$/)[1]));
    assert.ok(counts.length >= 6 && counts[0] === 0 && counts.at(-1) === 8, counts.join(' '));
    assert.ok(counts.every((count, i) => i === 0 || count > counts[i - 1]), counts.join(' '));
    assert.match(await page.textContent('#review-status'), /^Reviewed 8 positions at 20,000 nodes each in \d+\.\d s$/);
    assert.equal(await page.locator('#review-graph .graph-column').count(), 8);
    assert.equal(await page.locator('#review-graph circle.blunder').count(), 1);
    const blunder = page.locator('#moves button[data-index="6"]');
    assert.equal(await blunder.getAttribute('data-mark'), '??');
    assert.equal(await blunder.textContent(), 'Nf6??');
    // Each move shows the evaluation after it, a mate as the page writes it everywhere.
    const shownEvals = await page.locator('#moves .move-eval').allTextContents();
    assert.equal(shownEvals.length, 7);
    assert.deepEqual(shownEvals.slice(-2), ['M1', 'checkmate']);
    assert.match(await blunder.getAttribute('aria-label'), /Nf6, blunder$/);
    assert.deepEqual(await page.locator('#review-summary tr[data-row=blunder] td').allTextContents(), ['0', '1']);
    // The last position is shown: the mate, and the move before it is the blunder.
    assert.equal(await page.textContent('#review-move'), '4. Qxf7#: checkmate');
    await page.click('#moves button[data-index="6"]');
    assert.match(await page.textContent('#review-move'),
        /^3… Nf6\?\?: a blunder, \d+ points of expected score lost \([+-]?\d\.\d\d → M1\); (g6|Qe7|Qf6) was best\.$/);
    assert.equal(await page.isEnabled('#review-start'), true);
    assert.equal(await page.isDisabled('#review-cancel'), true);

    // A click on the graph goes to the position after 1. e4 e5.
    await page.locator('#review-graph .graph-column[data-index="2"]').click();
    const afterE5 = Placement(['e4', 'e5']);
    await page.waitForSelector('#moves button[data-index="2"][aria-current=true]');
    await AssertShows(page, afterE5.placement);
    assert.equal(await page.locator('#review-graph .graph-current').getAttribute('x1'), '171.43');

    // The PGN out, downloaded and copied: the headers, an evaluation after each move but the
    // mate, the mark; the evaluations those of the same review under Node.
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
    assert.equal(download.suggestedFilename(), 'Ann-Bob-2026.12.30.pgn');
    const pgn = await readFile(await download.path(), 'utf8');
    for (const tag of ['Event "Club night"', 'Date "2026.12.30"', 'White "Ann"', 'Black "Bob"', 'Result "1-0"',
        'TimeControl "180+2"']) {
        assert.ok(pgn.split('\n').includes(`[${tag}]`), tag);
    }
    assert.match(pgn, /3\.\.\. Nf6\?\?\s\{ \[%eval #1\] Blunder\. \S+ was best\. \} 4\. Qxf7# 1-0\n$/);
    const evals = [...pgn.matchAll(/\[%eval (\S+)\]/g)].map((match) => match[1]);
    const engine = await startEngine({ module: Module });
    t.after(() => engine.quit());
    const game = new Chess();
    game.loadPgn(Scholar);
    const moves = game.history({ verbose: true }).map((move) => move.lan);
    const positions = Array.from({ length: moves.length + 1 }, (_, i) => ({ fen: new Chess().fen(), moves: moves.slice(0, i) }));
    const underNode = await ReviewPositions(engine, positions, { nodes: 20000 });
    assert.deepEqual(evals, underNode.evaluations.slice(1, -1).map(EvalText));
    await page.click('#pgn-copy');
    await page.waitForFunction(() => document.getElementById('pgn-status').textContent === 'PGN copied');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), pgn);
    await page.click('#fen-copy');
    await page.waitForFunction(() => document.getElementById('pgn-status').textContent === 'FEN copied');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), afterE5.fen);

    // Another move from the shown position is a variation: the review of the main line stays,
    // until the variation becomes the main line.
    await ClickSquare(page, 'g1');
    await ClickSquare(page, 'f3');
    await page.waitForFunction(() => document.getElementById('moves').dataset.uci === 'e2e4 e7e5 g1f3');
    assert.equal(await page.locator('#review-graph svg').count(), 1);
    assert.equal(await page.locator('#moves [data-mark]').count(), 1);
    await page.click('#main-line');
    assert.equal(await page.locator('#review-graph svg').count(), 0);
    assert.equal(await page.locator('#moves [data-mark]').count(), 0);
    assert.equal(await page.locator('#review-summary').isHidden(), true);
});

test('a PGN file opened, its review cancelled: the positions done stay, and the engine is free', async (t) => {
    const page = await OpenPage(t, shared);
    await page.setInputFiles('#pgn-file', FortyMoves);
    await page.waitForFunction(() => document.getElementById('pgn-status').textContent !== '');
    assert.equal(await page.textContent('#pgn-status'), 'Loaded forty-moves.pgn: Kelvara 5.1.0 – Kelvara 5.1.0, 80 moves');
    assert.equal(await page.locator('#moves button[data-index]').count(), 80);
    // At the default node count the review takes a while.
    assert.equal(await page.inputValue('#review-amount'), '200000');
    await page.click('#review-start');
    await page.waitForFunction(() => Number(document.getElementById('review-progress').value) >= 3, null, { timeout: 20000 });
    assert.equal(await page.getAttribute('#review-panel', 'data-review'), 'running');
    assert.equal(await page.isDisabled('#review-start'), true);
    // The review has the engine: no analysis or game may take it, and moving through the game
    // starts no analysis.
    for (const id of ['#analyse', '#new-game', '#play-from-here']) assert.equal(await page.isDisabled(id), true, id);
    await page.click('#moves button[data-index="10"]');
    await page.keyboard.press('Home');
    await page.waitForSelector('#review-graph .graph-current[x1="0"]', { state: 'attached' });
    assert.equal(await page.textContent('#analysis-status'), '');
    assert.equal(await page.getAttribute('#review-panel', 'data-review'), 'running');
    await page.click('#review-cancel');
    await page.waitForSelector('#review-panel[data-review=cancelled]', { timeout: 2000 });
    const [, done] = (await page.textContent('#review-status')).match(/^Cancelled after (\d+) of 81 positions$/);
    assert.ok(Number(done) >= 3 && Number(done) < 81, done);
    const points = (await page.getAttribute('#review-graph polyline', 'points')).split(' ');
    assert.equal(points.length, Number(done));
    assert.equal(await page.locator('#review-graph .graph-column').count(), 81);
    assert.equal(await page.isEnabled('#review-start'), true);
    assert.equal(await page.isDisabled('#review-cancel'), true);
    // The page's own analysis has the engine again.
    await page.click('#analyse');
    await page.waitForFunction(() => Number(document.getElementById('depth').textContent.split('/')[0]) >= 5, null,
        { timeout: 20000 });
});

test('of two games the first is loaded; a PGN that is none, or from a position the engine refuses, leaves it', async (t) => {
    const page = await OpenPage(t, shared);
    // Of a file of two games, the first.
    await page.fill('#pgn-text', '[White "Ann"]\n[Black "Bob"]\n\n1. e4 e5 2. Nf3 *\n\n[White "Cy"]\n\n1. d4 *\n');
    await page.click('#pgn-load');
    await page.waitForFunction(() => document.getElementById('moves').dataset.uci === 'e2e4 e7e5 g1f3');
    assert.equal(await page.textContent('#pgn-status'), 'Loaded game 1 of the PGN: Ann – Bob, 3 moves');
    for (const [text, message] of [
        ['1. e4 e5 2. Ke3', /^No game could be read: Game 1 \(line 1\): the move 2\. Ke3 is not legal there$/],
        ['[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/4R3/4K3 w - - 0 1"]\n\n1. Kd1+ *',
            /^No game could be read: Game 1 \(line 1\): its starting position \(FEN\) is not valid: the side not to move is in check$/],
        // Seventeen men of a side: the rules of the board allow it, the engine does not.
        ['[SetUp "1"]\n[FEN "k7/8/8/8/8/PPPPPPPP/PPPPPPPP/K7 w - - 0 1"]\n\n1. Kb1 *',
            /^The engine refused the game's starting position \(illegal FEN: more men than a game can produce\): the page keeps its game$/],
        ['  ', /^There is no PGN to read$/],
    ]) {
        await page.fill('#pgn-text', text);
        await page.click('#pgn-load');
        await page.waitForFunction(() => document.getElementById('pgn-status').textContent !== '' &&
            !document.getElementById('pgn-status').textContent.startsWith('Loaded'));
        assert.match(await page.textContent('#pgn-status'), message);
        assert.equal(await page.getAttribute('#moves', 'data-uci'), 'e2e4 e7e5 g1f3');
        await page.evaluate(() => { document.getElementById('pgn-status').textContent = ''; });
    }
    await AssertShows(page, Placement(['e4', 'e5', 'Nf3']).placement);
});

test('a review started during a game asks first, then ends the game and reviews it; its PGN has the headers of the game and its opening', async (t) => {
    const page = await OpenPage(t, shared);
    await page.selectOption('#side', 'w');
    await page.click('#new-game');
    await page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move');
    await ClickSquare(page, 'e2');
    await ClickSquare(page, 'e4');
    await page.waitForFunction(() => document.getElementById('moves').dataset.uci.split(' ').length === 2, null,
        { timeout: 10000 });
    await page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move');
    await page.fill('#review-amount', '5000');
    await page.click('#review-start');
    assert.equal(await page.textContent('#ask-text'), 'End the game against Kelvara to review it?');
    await page.click('#ask-yes');
    await page.waitForSelector('#review-panel[data-review=done]', { timeout: 10000 });
    assert.equal(await page.textContent('#game-status'), 'Game left for the review');
    assert.equal(await page.isDisabled('#resign'), true);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
    const pgn = await readFile(await download.path(), 'utf8');
    assert.match(pgn, /^\[Event "Game against Kelvara"\]\n\[Site "\?"\]\n\[Date "\d{4}\.\d\d\.\d\d"\]\n\[Round "\?"\]\n\[White "Player"\]\n\[Black "Kelvara"\]\n\[Result "\*"\]\n\[TimeControl "[^"]+"\]\n\[ECO "[A-E]\d\d"\]\n\[Opening "[^"]+"\]\n\n1\. e4 \{ \[%eval -?\d+\.\d\d\] \} 1\.\.\. \S+ \{ \[%eval -?\d+\.\d\d\] \} \*\n$/);
});
