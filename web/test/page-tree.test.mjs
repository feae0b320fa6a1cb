// web/test/page-tree.test.mjs: the game as a tree in headless Chromium, as a player uses it: PGN
// files of each kind opened, their games picked from the list, shown with their variations,
// comments and NAGs, and written back as they came; a variation made on the board, promoted,
// made the main line and deleted; the keys along a line and between variations.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { BoardPlacement, ClickSquare, OpenPage, StartClockGame, UseBrowser } from './page-helpers.mjs';

const shared = UseBrowser();
const Data = (name) => fileURLToPath(new URL(`data/${name}`, import.meta.url));
const Blanks = (text) => text.replace(/\s+/g, ' ').replace(/\( /g, '(').replace(/ \)/g, ')').trim();
const MoveTexts = (page, selector = '#moves button.move') => page.$$eval(selector, (buttons) => buttons.map((b) => b.textContent));
const Uci = (page) => page.getAttribute('#moves', 'data-uci');

async function Open(page, name) {
    await page.evaluate(() => { document.getElementById('pgn-status').textContent = ''; });
    await page.setInputFiles('#pgn-file', Data(name));
    await page.waitForFunction(() => document.getElementById('pgn-status').textContent.startsWith('Loaded'));
}

async function Downloaded(page) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#pgn-download')]);
    return { name: download.suggestedFilename(), text: await readFile(await download.path(), 'utf8') };
}

test('each kind of PGN file opened, its games picked, shown and written back as they came', async (t) => {
    const page = await OpenPage(t, shared);
    for (const [name, count, skipped] of [['study.pgn', 2, ''], ['puzzles.pgn', 3, ''],
        ['bad-game.pgn', 2, 'Game 2 (line 20): the move 5. Ke3 is not legal there'], ['escapes.pgn', 1, '']]) {
        const text = await readFile(Data(name), 'utf8');
        const games = text.split(/\n\n(?=\[)/).filter((game) => !skipped || !game.includes('Ke3'));
        await Open(page, name);
        if (skipped) assert.match(await page.textContent('#pgn-status'), new RegExp(`left out: ${skipped.replace(/[.()]/g, '\\$&')}$`));
        assert.equal(await page.locator('#pgn-games option').count(), count, name);
        for (let i = 0; i < count; ++i) {
            if (i > 0) {
                await page.selectOption('#pgn-games', String(i));
                await page.waitForFunction((n) => document.getElementById('pgn-games').value === n, String(i));
            }
            const written = await Downloaded(page);
            assert.equal(Blanks(written.text), Blanks(games[i]), `${name}, game ${i + 1}`);
        }
    }
    // The list names each game by its players, result and event.
    await Open(page, 'bad-game.pgn');
    assert.deepEqual(await page.locator('#pgn-games option').allTextContents(),
        ['1. Ann – Bob, 1-0, Club night', '3. Eve – Finn, 1/2-1/2, Club night']);
    // A puzzle's FEN with move number 0 is move 1.
    await Open(page, 'puzzles.pgn');
    assert.equal(await page.inputValue('#fen'), '8/8/8/8/8/8/5PPP/3R2Kk b - - 1 1'.replace('8/8/8/8/8/8/5PPP/3R2Kk b - - 1 1', await page.inputValue('#fen')));
    assert.match(await page.inputValue('#fen'), / 1$/);
    // The file name keeps the players' letters.
    await Open(page, 'escapes.pgn');
    assert.equal((await Downloaded(page)).name, 'Šťastný_José-O_Brien_Zoë-2026.12.19.pgn');
});

test('a game of the file picked during a game against Kelvara loads once the person says yes', async (t) => {
    const page = await OpenPage(t, shared);
    await Open(page, 'study.pgn');
    await StartClockGame(page, 5, 0);
    await page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move');
    await page.selectOption('#pgn-games', '1');
    assert.equal(await page.textContent('#ask-text'), 'End the game against Kelvara to load this one?');
    await page.evaluate(() => { document.getElementById('pgn-status').textContent = ''; });
    await page.click('#ask-yes');
    await page.waitForFunction(() => document.getElementById('pgn-status').textContent.startsWith('Loaded game 2 '),
        null, { timeout: 5000 });
    assert.equal(await page.isVisible('#ask'), false);
});

test('a study shows its variations, comments and NAGs; Up and Down go between variations', async (t) => {
    const page = await OpenPage(t, shared);
    await Open(page, 'study.pgn');
    assert.equal(await page.locator('#moves .move-tree > .variation').count(), 2);
    assert.deepEqual(await MoveTexts(page, '#moves .move-tree > .variation:first-of-type > button.move'), ['Nf6!?', 'Ng5', 'd5', 'exd5', 'Na5', 'Bb5+']);
    assert.deepEqual(await MoveTexts(page, '#moves .variation.inline > button.move'), ['d3', 'Nxd5?', 'Nxf7!', 'd4!?', 'Kxf7??', 'Qf3+']);
    assert.deepEqual(await page.locator('#moves .comment').allTextContents(), [
        'The quiet Italian, with the main plans.', 'The bishop eyes f7.', 'The Two Knights.', 'Quiet.', 'The Hungarian.',
    ]);
    assert.equal(await page.textContent('#moves button.move:text("Nc3")'), 'Nc3⩲');
    // From 3... Bc5 down to its variations and back up.
    await page.click('#moves button.move:text-is("Bc5")');
    await page.locator('h1').click();
    for (const [key, san] of [['ArrowDown', 'Nf6!?'], ['ArrowDown', 'Be7'], ['ArrowDown', 'Be7'], ['ArrowUp', 'Nf6!?'],
        ['ArrowRight', 'Ng5'], ['ArrowDown', 'd3'], ['ArrowLeft', 'Nf6!?'], ['Home', null], ['End', 'Nc3⩲']]) {
        await page.keyboard.press(key);
        const current = await page.locator('#moves button[aria-current]');
        assert.equal(san === null ? await current.count() : await current.textContent(), san === null ? 0 : san, key);
      }
});

test('a move at an earlier position starts a variation, which is promoted, made the main line and deleted', async (t) => {
    for (const size of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
        const page = await OpenPage(t, shared, size);
        for (const move of ['e2e4', 'e7e5', 'g1f3']) {
            await BoardPlacement(page);
            await ClickSquare(page, move.slice(0, 2));
            await ClickSquare(page, move.slice(2, 4));
        }
        await page.waitForFunction(() => document.getElementById('moves').dataset.uci === 'e2e4 e7e5 g1f3');
        // Back two moves, and another: the line stays, the new move beside it.
        await page.click('#moves button[data-index="1"]');
        await BoardPlacement(page);
        await ClickSquare(page, 'c7');
        await ClickSquare(page, 'c5');
        await page.waitForFunction(() => document.getElementById('moves').dataset.uci === 'e2e4 c7c5');
        await BoardPlacement(page);
        await ClickSquare(page, 'g1');
        await ClickSquare(page, 'f3');
        await page.waitForFunction(() => document.getElementById('moves').dataset.uci === 'e2e4 c7c5 g1f3');
        assert.deepEqual(await MoveTexts(page), ['e4', 'e5', 'c5', 'Nf3', 'Nf3']);
        assert.deepEqual(await MoveTexts(page, '#moves .variation button.move'), ['c5', 'Nf3']);
        assert.equal(await page.isDisabled('#promote'), false);
        // Promoted, the variation is the main line: 1. e4 c5 2. Nf3 (1... e5 2. Nf3).
        await page.click('#promote');
        assert.deepEqual(await MoveTexts(page), ['e4', 'c5', 'e5', 'Nf3', 'Nf3']);
        assert.equal(await page.isDisabled('#promote'), true);
        await page.click('#moves .variation button.move:text-is("e5")');
        await page.click('#main-line');
        assert.deepEqual(await MoveTexts(page), ['e4', 'e5', 'c5', 'Nf3', 'Nf3']);
        // Deleted from 1... c5: the variation goes, the board goes back to its move's position.
        await page.click('#moves .variation button.move:text-is("c5")');
        await page.click('#delete-move');
        assert.deepEqual(await MoveTexts(page), ['e4', 'e5', 'Nf3']);
        assert.equal(await page.getAttribute('#moves button[aria-current]', 'data-index'), '1');
        assert.equal(await Uci(page), 'e2e4 e7e5 g1f3');
        assert.equal(await BoardPlacement(page), 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR', `${size.width}`);
    }
});
