// web/test/page-study.test.mjs: the study board as a person uses it, at 1280 and 390 pixels:
// several engine lines, each playable; a share link reopened and the back button through what
// was shown; the board editor, with the engine's reason for a position it refuses; arrows and
// circles drawn by right-click kept through a PGN; the opening named and written to the PGN;
// a PGN's evaluations graphed and on the bar without a review; the material by the board; the
// review's summary with its key moments.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { AssertLegal, BoardPlacement, ClickSquare, ItalianFen, OpenPage, PlayByClicks, StartAnalysis, UseBrowser } from './page-helpers.mjs';

const shared = UseBrowser();
const Screens = [{ width: 1280, height: 800 }, { width: 390, height: 844 }];
const Placement = (fen) => fen.split(' ')[0];
const StartFen = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

// The PGN the page gives out, as Copy PGN puts it on the clipboard.
async function CopiedPgn(page) {
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await page.click('#pgn-copy');
    return page.evaluate(() => navigator.clipboard.readText());
}

async function LoadPgn(page, pgn) {
    await page.fill('#pgn-text', pgn);
    await page.click('#pgn-load');
}

for (const screen of Screens) {
    test(`${screen.width} px: three engine lines, best first, each with its score, depth and moves, a click plays one`, async (t) => {
        const page = await OpenPage(t, shared, screen);
        await page.selectOption('#lines', '3');
        await StartAnalysis(page, ItalianFen, 1);
        await page.waitForFunction(() => {
            const lines = document.querySelectorAll('#lines-list li');
            return lines.length === 3 && [...lines].every((line) => Number(line.dataset.depth) >= 6);
        }, null, { timeout: 30000 });
        // Stopped, so that the lines stand still to be read and clicked.
        await page.click('#stop');
        await page.waitForSelector('#analysis-status[data-bestmove]');
        const lines = await page.$$eval('#lines-list li', (items) => items.map((item) => ({
            uci: item.dataset.uci, score: item.querySelector('.line-score').textContent,
            depth: item.querySelector('.line-depth').textContent, moves: item.querySelectorAll('.pv-move').length,
        })));
        // Three first moves, all different, each line legal, with a score and a depth; Black
        // to move, so the best is the lowest score from White's side.
        assert.equal(new Set(lines.map((line) => line.uci.split(' ')[0])).size, 3);
        for (const line of lines) {
            AssertLegal(ItalianFen, line.uci);
            assert.match(line.score, /^[+-]?\d+\.\d\d$/);
            assert.match(line.depth, /^depth \d+$/);
            assert.equal(line.moves, line.uci.split(' ').length);
        }
        const scores = lines.map((line) => Number(line.score));
        assert.deepEqual(scores, [...scores].sort((a, b) => a - b));
        // The second line's first move, played from the list.
        const second = lines[1].uci.split(' ')[0];
        await page.click('#lines-list li:nth-child(2) .pv-move >> nth=0');
        await page.waitForFunction((uci) => document.getElementById('moves').dataset.uci === uci, second);
        assert.equal(await BoardPlacement(page), Placement(AssertLegal(ItalianFen, second).fen()));
    });

    test(`${screen.width} px: a share link opens the same board, and back steps through what was shown`, async (t) => {
        const page = await OpenPage(t, shared, screen);
        await PlayByClicks(page, ['e2e4', 'e7e5', 'g1f3']);
        await page.click('#go-back');
        await page.waitForFunction(() => location.hash === '#moves=e2e4+e7e5+g1f3&shown=2');
        const link = new URL(page.url()).hash;
        // Back: the last move shown again, then one more back the position before it.
        await page.goBack();
        await page.waitForFunction(() => location.hash === '#moves=e2e4+e7e5+g1f3');
        assert.equal(await BoardPlacement(page), Placement(AssertLegal(StartFen, 'e2e4 e7e5 g1f3').fen()));
        // Back to where the game had two moves: it shows that position in the game as it is now.
        await page.goBack();
        await page.waitForFunction(() => location.hash === '#moves=e2e4+e7e5+g1f3&shown=2');
        assert.equal(await BoardPlacement(page), Placement(AssertLegal(StartFen, 'e2e4 e7e5').fen()));
        assert.equal(await page.getAttribute('#moves', 'data-uci'), 'e2e4 e7e5 g1f3');
        // The link in another browser: the same moves and the same move shown.
        const other = await OpenPage(t, shared, { ...screen, at: link });
        await other.waitForFunction(() => document.getElementById('moves').dataset.uci === 'e2e4 e7e5 g1f3');
        assert.equal(await other.getAttribute('#moves [aria-current]', 'data-index'), '2');
        assert.equal(await BoardPlacement(other), Placement(AssertLegal(StartFen, 'e2e4 e7e5').fen()));
        // A link to no game is refused with the reason, and the page stays at the start.
        const bad = await OpenPage(t, shared, { ...screen, at: '#moves=e2e4+e2e4' });
        await bad.waitForFunction(() => document.getElementById('message').textContent.includes('move 2, e2e4, is not legal'));
        assert.equal(await bad.getAttribute('#moves', 'data-uci'), '');
    });

    test(`${screen.width} px: the editor sets up a position the engine takes, and says why it refuses one`, async (t) => {
        const page = await OpenPage(t, shared, screen);
        await page.click('#editor-open');
        await page.click('#editor-empty');
        for (const [piece, square] of [['wk', 'e1'], ['wr', 'h1'], ['bk', 'e8'], ['bp', 'd7']]) {
            await page.click(`#editor-panel button[data-piece=${piece}]`);
            await ClickSquare(page, square);
        }
        await page.check('#editor-panel input[data-right=K]');
        await page.selectOption('#editor-turn', 'b');
        assert.equal(await page.textContent('#editor-fen'), '4k3/3p4/8/8/8/8/8/4K2R b K - 0 1');
        await page.click('#editor-done');
        await page.waitForFunction(() => document.getElementById('analysis').dataset.fen === '4k3/3p4/8/8/8/8/8/4K2R b K - 0 1');
        assert.equal(await page.isHidden('#editor-body'), true);
        assert.equal(await BoardPlacement(page), '4k3/3p4/8/8/8/8/8/4K2R');
        // A second white king: the engine refuses, the editor stays open with the reason; the
        // king cleared again, the position is taken.
        await page.click('#editor-open');
        await page.click('#editor-panel button[data-piece=wk]');
        await ClickSquare(page, 'a1');
        await page.click('#editor-done');
        await page.waitForFunction(() => document.getElementById('editor-status').textContent !== '');
        assert.match(await page.textContent('#editor-status'), /king/i);
        assert.equal(await page.isVisible('#editor-body'), true);
        await page.click('#editor-panel button[data-piece=""]');
        await ClickSquare(page, 'a1');
        await page.click('#editor-done');
        await page.waitForSelector('#editor-body', { state: 'hidden' });
        assert.equal(await page.inputValue('#fen'), '4k3/3p4/8/8/8/8/8/4K2R b K - 0 1');
        // A change cancelled leaves the board as it was.
        await page.click('#editor-open');
        await page.click('#editor-panel button[data-piece=bq]');
        await ClickSquare(page, 'd1');
        await page.click('#editor-cancel');
        assert.equal(await BoardPlacement(page), '4k3/3p4/8/8/8/8/8/4K2R');
    });
}

test('arrows and circles drawn by right-click go out in the PGN and come back with it', async (t) => {
    const page = await OpenPage(t, shared);
    await PlayByClicks(page, ['e2e4']);
    const Centre = async (square) => {
        const box = await page.locator(`#board rect[data-square=${square}]`).boundingBox();
        return [box.x + box.width / 2, box.y + box.height / 2];
    };
    // A green arrow d2 to d4 by a plain right-drag, a red circle on f7 by Shift and right-click.
    await page.mouse.move(...await Centre('d2'));
    await page.mouse.down({ button: 'right' });
    await page.mouse.move(...await Centre('d4'), { steps: 4 });
    await page.mouse.up({ button: 'right' });
    await page.keyboard.down('Shift');
    await page.mouse.move(...await Centre('f7'));
    await page.mouse.down({ button: 'right' });
    await page.mouse.up({ button: 'right' });
    await page.keyboard.up('Shift');
    // Another move and back: the drawing belongs to its position.
    await PlayByClicks(page, ['e7e5']);
    assert.equal(await page.locator('#board .arrow-success').count(), 0);
    await page.click('#go-back');
    await page.waitForSelector('#board .arrow-success', { state: 'attached' });
    const pgn = await CopiedPgn(page);
    assert.match(pgn, /1\. e4 \{ \[%csl Rf7\] \[%cal Gd2d4\] \} 1\.\.\. e5 \*/);

    const fresh = await OpenPage(t, shared);
    await LoadPgn(fresh, pgn);
    await fresh.waitForFunction(() => document.getElementById('moves').dataset.uci === 'e2e4 e7e5');
    await fresh.click('#go-back');
    await fresh.waitForSelector('#board .arrow-success', { state: 'attached' });
    assert.equal(await fresh.locator('#board .marker-circle-danger').count(), 1);
    assert.equal(await CopiedPgn(fresh), pgn);
});

test('the opening is named over the move list and written to the PGN\'s tags', async (t) => {
    const page = await OpenPage(t, shared);
    await page.waitForFunction(() => document.getElementById('opening').dataset.loaded === 'true');
    await PlayByClicks(page, ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5']);
    await page.waitForFunction(() => document.getElementById('opening').textContent.startsWith('C60'));
    assert.match(await page.textContent('#opening'), /Ruy Lopez/);
    // Out of the book the name stays.
    await PlayByClicks(page, ['d8f6']);
    assert.match(await page.textContent('#opening'), /^C60/);
    const pgn = await CopiedPgn(page);
    assert.match(pgn, /\[ECO "C60"\]/);
    assert.match(pgn, /\[Opening "Ruy Lopez[^"]*"\]/);
    // Back at the start there is none.
    await page.click('#go-start');
    await page.waitForFunction(() => document.getElementById('opening').textContent === '');
});

test('a PGN\'s own evaluations make the graph at once, and the bar shows them while stepping', async (t) => {
    const page = await OpenPage(t, shared);
    await LoadPgn(page, '[White "A"]\n[Black "B"]\n\n1. e4 { [%eval 0.3] } e5 { [%eval 0.25] } 2. Qh5 { [%eval -0.8] } Nc6 { [%eval #4] } *');
    await page.waitForSelector('#review-graph svg');
    assert.equal(await page.locator('#review-graph .graph-line').count(), 1);
    assert.equal(await page.getAttribute('#eval-bar', 'data-score'), 'M4');
    await page.click('#go-back');
    await page.waitForFunction(() => document.getElementById('eval-bar').dataset.score === '-0.80');
    await page.click('#go-start');
    await page.waitForFunction(() => document.getElementById('eval-bar').dataset.score === '');
});

test('the material by the board: what each side has taken, and who is ahead', async (t) => {
    const page = await OpenPage(t, shared);
    await PlayByClicks(page, ['e2e4', 'd7d5', 'e4d5', 'g8f6', 'f1b5', 'c7c6', 'd5c6', 'd8d2']);
    // White has taken two pawns, Black a pawn: White at the bottom, a pawn ahead.
    assert.equal(await page.getAttribute('#material-bottom', 'data-taken'), 'pp');
    assert.equal(await page.getAttribute('#material-bottom', 'data-ahead'), '1');
    assert.equal(await page.getAttribute('#material-top', 'data-taken'), 'p');
    await page.click('#flip');
    await page.waitForFunction(() => document.getElementById('material-top').dataset.side === 'w');
});

test('the review\'s summary: accuracy and classes per side, key moments that show their move', async (t) => {
    const page = await OpenPage(t, shared);
    // Black lets the queen mate at move 3.
    await LoadPgn(page, '1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0');
    await page.selectOption('#review-kind', 'depth');
    await page.fill('#review-amount', '6');
    await page.click('#review-start');
    await page.waitForSelector('#review-panel[data-review=done]', { timeout: 30000 });
    const accuracy = await page.$$eval('#review-summary tr[data-row=accuracy] td', (cells) => cells.map((cell) => cell.textContent));
    for (const value of accuracy) assert.match(value, /^\d+\.\d %$/);
    const moments = page.locator('#key-moments button');
    assert.match(await moments.first().textContent(), /^3… Nf6\?\?: blunder/);
    await page.click('#go-start');
    await moments.first().click();
    const index = await moments.first().getAttribute('data-index');
    assert.equal(index, '6');
    await page.waitForFunction((wanted) => document.querySelector('#moves [aria-current]')?.dataset.index === wanted, index);
});
