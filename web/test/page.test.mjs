// web/test/page.test.mjs: the page in headless Chromium, used as a person would: a game played
// by clicks on the board, and an analysis started, stopped and sent new positions.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Chess } from 'chess.js';
import { EngineName, StartEngine } from './engine-process.mjs';
import {
    AnalysisDepth, AssertLegal, ClickSquare, EndgameFen, ItalianFen, OpenPage, StartAnalysis,
    UseBrowser,
} from './page-helpers.mjs';

const shared = UseBrowser();
const BadFen = 'rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

test('the page loads and the engine answers uciok', async (t) => {
    const page = await OpenPage(t, shared);
    assert.match(await page.textContent('#engine-log'), /^id name Kelvara 5\.1\.0$[\s\S]*^uciok$/m);
    assert.equal(await page.textContent('#engine-status'), `${EngineName} is ready`);
});

test('a game of 20 moves by clicks on the board, every engine move legal', async (t) => {
    const page = await OpenPage(t, shared);
    // The person's moves come from a second engine under Node, searching as many nodes as the
    // page's, so that the game lasts; node limits make the game the same however busy the
    // machine is.
    const adviser = StartEngine(t);
    await page.selectOption('#side', 'w');
    await page.selectOption('#level', '6');
    await page.fill('#move-seconds', '30');
    await page.click('#new-game');
    let game = new Chess();
    while (game.moveNumber() <= 20 && !game.isGameOver()) {
        await page.waitForFunction(() => {
            const status = document.getElementById('game-status').textContent;
            return status === 'Your move' || document.body.dataset.game === 'over';
        }, null, { timeout: 15000 });
        const played = await page.getAttribute('#moves', 'data-uci');
        game = AssertLegal(new Chess().fen(), played);
        if (game.isGameOver()) break;
        const asked = adviser.lines.length;
        adviser.send(`position startpos moves ${played}`);
        adviser.send('go nodes 25000');
        const advice = (await adviser.lineMatching(/^bestmove /, asked)).split(' ')[1];
        await ClickSquare(page, advice.slice(0, 2));
        await ClickSquare(page, advice.slice(2, 4));
        const count = played.split(' ').filter(Boolean).length;
        await page.waitForFunction((before) =>
            document.getElementById('moves').dataset.uci.split(' ').length > before, count,
            { timeout: 5000 });
    }
    assert.equal(await page.isHidden('#message'), true, await page.textContent('#message'));
    assert.ok(game.moveNumber() > 20, `the game ended at move ${game.moveNumber()}, before move 20`);
});

test('an analysis shows its lines and stops within 100 ms of the click', async (t) => {
    const page = await OpenPage(t, shared);
    await StartAnalysis(page, ItalianFen, 10);
    assert.match(await page.textContent('#score'), /^[+-]\d+\.\d\d$/);
    assert.match(await page.textContent('#nps'), /^\d+ kN\/s$/);
    assert.match(await page.textContent('#pv'), /^3… \S+ 4\. \S+/);
    AssertLegal(ItalianFen, await page.getAttribute('#pv', 'data-uci'));
    await page.click('#stop');
    await page.waitForSelector('#analysis-status[data-bestmove]', { timeout: 2000 });
    const stopped = await page.textContent('#analysis-status');
    const latency = Number(stopped.match(/^Stopped after (\d+) ms/)[1]);
    assert.ok(latency < 100, stopped);
    AssertLegal(ItalianFen, await page.getAttribute('#analysis-status', 'data-bestmove'));
    // And again: the search starts anew, its lines replacing the cleared ones.
    await page.click('#analyse');
    await page.waitForFunction(() => /^\d+\//.test(document.getElementById('depth').textContent));
    assert.equal(await page.isEnabled('#stop'), true);
});

test('a new FEN while it thinks: the analysis moves to the new position', async (t) => {
    const page = await OpenPage(t, shared);
    await StartAnalysis(page, ItalianFen, 8);
    await StartAnalysis(page, EndgameFen, 12);
    AssertLegal(EndgameFen, await page.getAttribute('#pv', 'data-uci'));
    assert.match(await page.textContent('#pv'), /^1\. /);
    await page.click('#stop');
    await page.waitForSelector('#analysis-status[data-bestmove]', { timeout: 2000 });
    AssertLegal(EndgameFen, await page.getAttribute('#analysis-status', 'data-bestmove'));
});

test('a bad FEN gets a message and the engine keeps the last good position', async (t) => {
    const page = await OpenPage(t, shared);
    await StartAnalysis(page, ItalianFen, 8);
    await page.fill('#fen', BadFen);
    await page.press('#fen', 'Enter');
    assert.match(await page.textContent('#message'), /^Not a valid FEN: .*Still on r1bqkbnr\//);
    assert.equal(await page.getAttribute('#fen', 'aria-invalid'), 'true');
    // The search of the last good position goes on: it deepens, and its lines and answer are
    // moves of that position.
    const depth = await AnalysisDepth(page);
    await page.waitForFunction((least) =>
        Number(document.getElementById('depth').textContent.split('/')[0]) > least, depth, { timeout: 20000 });
    AssertLegal(ItalianFen, await page.getAttribute('#pv', 'data-uci'));
    await page.click('#stop');
    await page.waitForSelector('#analysis-status[data-bestmove]', { timeout: 2000 });
    AssertLegal(ItalianFen, await page.getAttribute('#analysis-status', 'data-bestmove'));
});
