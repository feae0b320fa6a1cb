// web/test/page-storm.test.mjs: a storm of a person's actions in a seeded random order — clicks on
// squares and buttons, keys, FENs and PGNs good and bad, games started, taken back and resigned,
// reviews started and cancelled — with the page's agreement checked after each: the board shows
// the shown position, the status fits what the page is doing, nothing is logged as an error or
// a warning, and the engine still answers. The suite runs the storm of one seed, so that a run
// fails only for the page; STORM_SEED=n replays (or tries) another, STORM_SEED=random takes one
// at random; STORM_ACTIONS sets its length.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { Chess } from 'chess.js';
import { ClickSquare, EndgameFen, ItalianFen, OpenPage, PlacementNow, StartAnalysis, UseBrowser } from './page-helpers.mjs';

const shared = UseBrowser();
const SuiteSeed = 20270105;
const Seed = process.env.STORM_SEED === 'random' ? Math.floor(Math.random() * 2 ** 31)
    : Number(process.env.STORM_SEED ?? SuiteSeed);
const Actions = Number(process.env.STORM_ACTIONS ?? 300);
const Pgn = (name) => readFileSync(new URL(`data/${name}`, import.meta.url), 'utf8');
const Files = 'abcdefgh';

const Fens = [
    ItalianFen, EndgameFen, '8/P6k/8/8/8/8/6K1/8 w - - 0 1', '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1',
    '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 0', 'k7/8/8/8/8/PPPPPPPP/PPPPPPPP/K7 w - - 0 1',
    '8/8/8/8/8/8/8/8 w - - 0 1', 'not a fen', 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
];
const Pgns = [Pgn('study.pgn'), Pgn('puzzles.pgn'), Pgn('bad-game.pgn'), Pgn('escapes.pgn'), '1. e4 e5 2. Ke3', '{', ''];
const Buttons = ['go-start', 'go-back', 'go-forward', 'go-end', 'flip', 'analyse', 'stop', 'new-game',
    'play-from-here', 'take-back', 'resign', 'promote', 'main-line', 'delete-move', 'review-start', 'review-cancel'];
const Keys = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End'];

// A small fast generator whose sequence the seed fixes.
function Random(seed) {
    let a = seed >>> 0;
    const next = () => {
        a = (a + 0x6d2b79f5) >>> 0;
        let t = a;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
    };
    return { next, pick: (list) => list[Math.floor(next() * list.length)], below: (n) => Math.floor(next() * n) };
}

// A click as a person's: on what is there to click now. A button that went (a list redrawn, a
// game ended meanwhile) is no action.
async function Click(page, locator) {
    try {
        await (typeof locator === 'string' ? page.locator(locator) : locator).click({ timeout: 1000 });
        return undefined;
    } catch (error) {
        if (error.name !== 'TimeoutError') throw error;
        return 'gone';
    }
}

// The actions, each a description and what it does.
function Action(random, page) {
    const roll = random.next();
    if (roll < 0.3) {
        // A legal move of the shown position mostly, now and then any two squares.
        return ['move', async () => {
            const fen = await page.getAttribute('#moves', 'data-fen');
            let from;
            let to;
            let promotion;
            const moves = new Chess(fen).moves({ verbose: true });
            if (moves.length && random.next() < 0.8) ({ from, to, promotion } = random.pick(moves));
            from ??= Files[random.below(8)] + (1 + random.below(8));
            to ??= Files[random.below(8)] + (1 + random.below(8));
            await ClickSquare(page, from);
            await ClickSquare(page, to);
            if (!promotion) return `${from}${to}`;
            // The promotion's dialog: a piece chosen, or the dialog cancelled by a click on the
            // board beside it.
            const piece = random.pick(['q', 'r', 'b', 'n', '']);
            const dialog = page.locator('#board .promotion-dialog-button-group').first();
            if (!await dialog.waitFor({ timeout: 2000 }).then(() => true, () => false)) {
                // Kelvara moved between the reading of the position and the clicks.
                assert.notEqual(await page.getAttribute('#moves', 'data-fen'), fen, 'a promotion showed no dialog');
                return `${from}${to}, the position changed first`;
            }
            if (piece) await page.click(`#board .promotion-dialog-button-group[data-piece$=${piece}]`);
            else await ClickSquare(page, 'd4');
            return `${from}${to}${piece || ' cancelled'}`;
        }];
    }
    if (roll < 0.5) {
        const key = random.pick(Keys);
        return [`key ${key}`, async () => {
            await page.locator('h1').click();
            await page.keyboard.press(key);
        }];
    }
    if (roll < 0.58) {
        return ['move list', async () => {
            const buttons = page.locator('#moves button.move');
            const count = await buttons.count();
            if (count) return Click(page, buttons.nth(random.below(count)));
        }];
    }
    if (roll < 0.66) {
        const fen = random.pick(Fens);
        return [`fen ${fen}`, async () => {
            await page.fill('#fen', fen);
            await page.press('#fen', 'Enter');
        }];
    }
    if (roll < 0.72) {
        const text = random.pick(Pgns);
        return [`pgn ${text.slice(0, 30).replace(/\n/g, ' ')}`, async () => {
            await page.fill('#pgn-text', text);
            await Click(page, '#pgn-load');
            const games = await page.locator('#pgn-games option').count();
            if (games > 1 && random.next() < 0.5) await page.selectOption('#pgn-games', String(random.below(games)));
        }];
    }
    const id = random.pick(Buttons);
    return [`button ${id}`, async () => {
        if (await page.isDisabled(`#${id}`)) return 'disabled';
        const said = await Click(page, `#${id}`);
        if (await page.isVisible('#ask')) await Click(page, random.next() < 0.5 ? '#ask-yes' : '#ask-no');
        return said;
    }];
}

// What the page says at one moment: the board's pieces, the shown position, the status.
async function Snapshot(page) {
    const placement = PlacementNow(page);
    const rest = page.evaluate(() => ({
        fen: document.getElementById('moves').dataset.fen,
        game: document.body.dataset.game ?? '',
        status: document.getElementById('game-status').textContent,
        resign: document.getElementById('resign').disabled,
        analysed: document.getElementById('analysis').dataset.fen,
        analysing: document.getElementById('analysis-status').textContent === 'Analysing…',
        current: document.querySelector('#moves button[aria-current]')?.dataset.index ?? null,
    }));
    return { placement: await placement, ...await rest };
}

// The page agrees with itself: the board shows the shown node's position, and the buttons and
// status fit what it is doing.
async function CheckAgreement(page) {
    // A position waiting for the engine's word, or a piece's slide, ends within a moment.
    const deadline = Date.now() + 3000;
    let state;
    for (;;) {
        state = await Snapshot(page);
        if (state.placement === state.fen.split(' ')[0] || Date.now() > deadline) break;
        await page.waitForTimeout(50);
    }
    const fen = state.fen;
    assert.equal(state.placement, fen.split(' ')[0], 'the board shows the shown position');
    assert.equal(state.resign, state.game !== 'on', 'Resign is open during a game alone');
    if (state.game === 'on') assert.ok(['Your move', 'Kelvara is thinking…'].includes(state.status), state.status);
    if (state.analysing) assert.equal(state.analysed, fen, 'the analysis is of the shown position');
    // The move marked in the list is the move into the shown position.
    const [, side, , , , number] = fen.split(' ');
    if (state.current !== null) assert.equal(Number(state.current), (Number(number) - 1) * 2 + (side === 'b' ? 1 : 0));
}

test(`a storm of ${Actions} actions (seed ${Seed}) leaves the page agreeing with itself`, { timeout: 600000 }, async (t) => {
    const page = await OpenPage(t, shared);
    // Games and reviews short enough for a storm.
    await page.fill('#move-seconds', '0.05');
    await page.fill('#review-amount', '2000');
    const random = Random(Seed);
    const done = [];
    for (let i = 0; i < Actions; ++i) {
        const [name, act] = Action(random, page);
        const said = await act();
        done.push(`${i}: ${name}${typeof said === 'string' ? ` (${said})` : ''}`);
        // Some actions follow each other at once, as quick hands do.
        if (random.next() < 0.6) await page.waitForTimeout(random.below(120));
        try {
            await CheckAgreement(page);
            assert.deepEqual(page.problems, [], 'the page logged errors or warnings');
        } catch (error) {
            error.message = `storm seed ${Seed} (STORM_SEED=${Seed} to replay), after action ${done.slice(-8).join(' | ')}: ${error.message}`;
            throw error;
        }
    }
    // The engine still answers.
    if (await page.isVisible('#ask')) await Click(page, '#ask-yes');
    if (await page.isEnabled('#resign')) await Click(page, '#resign');
    if (await page.isEnabled('#review-cancel')) await Click(page, '#review-cancel');
    await page.waitForFunction(() => !document.getElementById('analyse').disabled, null, { timeout: 10000 });
    await StartAnalysis(page, ItalianFen, 4);
    assert.deepEqual(page.problems, [], `storm seed ${Seed}: the page logged errors or warnings`);
});
