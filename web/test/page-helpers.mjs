// web/test/page-helpers.mjs: what the page's tests in Chromium share: the server and browser
// for a test file, a fresh page with its own engine that fails the test on any error or
// warning it logs, and the ways a person reads and moves on the board.
import assert from 'node:assert/strict';
import { dirname, join } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import { LaunchChromium } from '../tools/chromium.mjs';
import { Serve } from '../tools/serve.mjs';

export const Root = join(dirname(fileURLToPath(import.meta.url)), '../../build/web');
// Positions the tests set up: the Italian game after 3.Bc4 (Black to move) and a king and pawn
// ending.
export const ItalianFen = 'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3';
export const EndgameFen = '8/5k2/8/3P4/8/8/5K2/8 w - - 0 1';

// Starts the server and the browser for the test file that calls it.
export function UseBrowser() {
    const shared = {};
    before(async () => {
        shared.server = await Serve(Root, 0);
        shared.address = `http://127.0.0.1:${shared.server.address().port}/`;
        shared.browser = await LaunchChromium();
    });
    after(async () => {
        await shared.browser?.close();
        shared.server?.close();
    });
    return shared;
}

// A fresh page with its own engine, ready for input, at the page's address with `at` after it
// (a link's fragment), in a browser context that prepare may set up first. Whatever the page
// throws or logs as an error or a warning fails the test; page.problems lists them as they come.
export async function OpenPage(t, shared,
    { width = 1280, height = 800, colorScheme = 'light', at = '', prepare = async () => {} } = {}) {
    const context = await shared.browser.newContext({ viewport: { width, height }, colorScheme });
    t.after(() => context.close());
    await prepare(context);
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(`thrown: ${error.message}`));
    page.on('console', (message) => {
        if (['error', 'warning'].includes(message.type())) problems.push(`${message.type()}: ${message.text()}`);
    });
    t.after(() => assert.deepEqual(problems, [], 'the page logged errors or warnings'));
    page.problems = problems;
    await page.goto(shared.address + at);
    await page.waitForSelector('body[data-engine=ready]', { timeout: 15000 });
    return page;
}

// Clicks the square as a person does, the board scrolled into view first.
export async function ClickSquare(page, square) {
    await page.locator('#board').scrollIntoViewIfNeeded();
    const box = await page.locator(`#board rect[data-square=${square}]`).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// The placement field of the FEN of what the board shows now, its pieces moving or not.
export function PlacementNow(page) {
    return page.evaluate(() => {
        const rows = [];
        for (let rank = 8; rank >= 1; --rank) {
            let row = '';
            let empty = 0;
            for (const file of 'abcdefgh') {
                const piece = document.querySelector(`#board .pieces g[data-square=${file}${rank}]`)?.dataset.piece;
                if (!piece) {
                    ++empty;
                    continue;
                }
                if (empty) row += empty;
                empty = 0;
                row += piece[0] === 'w' ? piece[1].toUpperCase() : piece[1];
            }
            rows.push(row + (empty || ''));
        }
        return rows.join('/');
    });
}

// The placement field of the FEN of what the board shows, once its pieces stand still (the
// same on two looks longer apart than a move's animation).
export async function BoardPlacement(page) {
    const Look = () => PlacementNow(page);
    let last = await Look();
    for (;;) {
        await page.waitForTimeout(250);
        const now = await Look();
        if (now === last) return now;
        last = now;
    }
}

// Plays the moves by clicks, each once the board stands still after the one before: the board
// takes no click while a piece moves.
export async function PlayByClicks(page, moves) {
    const Count = () => page.evaluate(() => document.getElementById('moves').dataset.uci.split(' ').filter(Boolean).length);
    for (const move of moves) {
        await BoardPlacement(page);
        const before = await Count();
        await ClickSquare(page, move.slice(0, 2));
        await ClickSquare(page, move.slice(2, 4));
        await page.waitForFunction((count) =>
            document.getElementById('moves').dataset.uci.split(' ').filter(Boolean).length > count, before, { timeout: 5000 });
    }
    await BoardPlacement(page);
}

// Starts a game on the clock with the person as White: the minutes each side has and the
// seconds added after each move.
export async function StartClockGame(page, minutes, increment) {
    await page.selectOption('#side', 'w');
    await page.selectOption('#time-kind', 'clock');
    await page.fill('#clock-minutes', String(minutes));
    await page.fill('#increment', String(increment));
    await page.click('#new-game');
}

export async function AnalysisDepth(page) {
    return Number((await page.textContent('#depth')).split('/')[0]) || 0;
}

export async function WaitForDepth(page, least) {
    await page.waitForFunction(
        (depth) => Number(document.getElementById('depth').textContent.split('/')[0]) >= depth, least,
        { timeout: 20000 });
}

// Analyses the position (a FEN as chess.js writes it) to the depth, once the page has taken it.
export async function StartAnalysis(page, fen, depth) {
    await page.fill('#fen', fen);
    await page.click('#analyse');
    await page.waitForFunction((wanted) => document.getElementById('analysis').dataset.fen === wanted,
        fen.trim().split(/\s+/).join(' '), { timeout: 5000 });
    await WaitForDepth(page, depth);
}

// Plays the moves (a text of them, or a list) from the position; fails at the first that is
// not legal there.
export function AssertLegal(fen, moves) {
    const game = new Chess(fen);
    for (const move of Array.isArray(moves) ? moves : moves.split(' ').filter(Boolean)) {
        assert.doesNotThrow(() => game.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] }),
            `${move} after ${game.fen()}`);
    }
    return game;
}
