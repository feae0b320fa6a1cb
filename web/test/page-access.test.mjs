// web/test/page-access.test.mjs: the page for every person and screen: an axe-core audit with
// no serious or critical violation, in both schemes and both widths; moves by keyboard and the
// board's screen-reader texts; the dark scheme and its switch; the layout at 390 and 1280
// pixels wide; sounds off until turned on.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import { ItalianFen, OpenPage, StartAnalysis, UseBrowser } from './page-helpers.mjs';

const shared = UseBrowser();
const AxeScript = createRequire(import.meta.url).resolve('axe-core/axe.min.js');

const Screens = [1280, 390].flatMap((width) => ['light', 'dark'].map((colorScheme) =>
    ({ width, height: width === 390 ? 844 : 800, colorScheme })));

for (const screen of Screens) {
    test(`an audit finds no serious or critical violation at ${screen.width} px, ${screen.colorScheme}`, async (t) => {
        const page = await OpenPage(t, shared, screen);
        await page.selectOption('#lines', '3');
        await StartAnalysis(page, ItalianFen, 6);
        await page.waitForSelector('#lines-list li:nth-child(3)');
        await page.click('#moves-heading');
        // Every panel that folds is open, with what it holds.
        for (const summary of await page.locator('details > summary').all()) await summary.click();
        await page.waitForFunction(() => document.getElementById('engine-log').textContent.includes('info depth'));
        await page.addScriptTag({ path: AxeScript });
        const Audit = async () => {
            const results = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
            const grave = results.violations.filter((violation) => ['serious', 'critical'].includes(violation.impact))
                .map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.target.join(' ')).join(', ')}`);
            assert.deepEqual(grave, []);
            // The audit ran its rules on the page.
            assert.ok(results.passes.length > 0);
        };
        await Audit();
        // And with the board editor open.
        await page.click('#editor-open');
        await page.click('#editor-panel button[data-piece=wq]');
        await Audit();
    });
}

test('the layout fits 390 px with the panel below the board, and 1280 px with it beside', async (t) => {
    for (const { width, height, beside } of [{ width: 390, height: 844, beside: false }, { width: 1280, height: 800, beside: true }]) {
        const page = await OpenPage(t, shared, { width, height });
        const scrollWidth = await page.evaluate(() => document.scrollingElement.scrollWidth);
        assert.ok(scrollWidth <= width, `${width} px: the page is ${scrollWidth} px wide`);
        const board = await page.locator('#board').boundingBox();
        const bar = await page.locator('#eval-bar').boundingBox();
        const panel = await page.locator('#panel').boundingBox();
        assert.ok(board.x >= 0 && board.x + board.width <= width, `${width} px: the board lies outside`);
        assert.ok(board.width >= Math.min(300, width - 60), `${width} px: the board is ${board.width} px wide`);
        assert.ok(Math.abs(bar.height - board.height) < 2 && bar.x + bar.width <= board.x, `${width} px: the bar is not beside the board`);
        assert.equal(panel.x >= board.x + board.width, beside, `${width} px: the panel beside the board`);
        await page.close();
    }
});

test('the dark scheme follows the system, and the switch overrides it', async (t) => {
    const background = (page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    const dark = await OpenPage(t, shared, { colorScheme: 'dark' });
    assert.equal(await background(dark), 'rgb(22, 22, 22)');
    await dark.selectOption('#scheme', 'light');
    assert.equal(await background(dark), 'rgb(255, 255, 255)');
    const light = await OpenPage(t, shared, { colorScheme: 'light' });
    assert.equal(await background(light), 'rgb(255, 255, 255)');
    await light.selectOption('#scheme', 'dark');
    assert.equal(await background(light), 'rgb(22, 22, 22)');
});

test('moves by keyboard on the board, with texts for a screen reader', async (t) => {
    const page = await OpenPage(t, shared);
    const svg = page.locator('#board svg.cm-chessboard');
    assert.equal(await svg.getAttribute('role'), 'application');
    assert.equal(await svg.getAttribute('aria-label'), 'Chessboard');
    // The focus starts on a1: to e2, pick, to e4, put.
    await svg.focus();
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowUp', 'Enter', 'ArrowUp', 'ArrowUp', 'Enter']) {
        await page.keyboard.press(key);
    }
    await page.waitForFunction(() => document.getElementById('moves').dataset.uci === 'e2e4');
    assert.equal(await page.getAttribute('#moves button[data-index="1"]', 'aria-label'), '1. e4');
    await page.waitForFunction(() => document.querySelector('.cm-chessboard-keyboard-live-region').textContent === 'Move to e4');
    // The board as a table for a screen reader, the pawn on e4 in it.
    assert.match(await page.textContent('.cm-chessboard-accessibility'), /Pawn e4/);
});

test('sounds are off until a person turns them on, then each move has its tone', async (t) => {
    const page = await OpenPage(t, shared);
    // Counts the tones the page makes.
    await page.evaluate(() => {
        window.tones = 0;
        const create = AudioContext.prototype.createOscillator;
        AudioContext.prototype.createOscillator = function () {
            ++window.tones;
            return create.call(this);
        };
    });
    const Move = async (from, to, count) => {
        await page.locator(`#board rect[data-square=${from}]`).click();
        await page.locator(`#board rect[data-square=${to}]`).click();
        await page.waitForFunction((n) => document.getElementById('moves').dataset.uci.split(' ').length === n, count);
        await page.waitForTimeout(250);
    };
    assert.equal(await page.isChecked('#sounds'), false);
    await Move('e2', 'e4', 1);
    assert.equal(await page.evaluate(() => window.tones), 0);
    await page.check('#sounds');
    await Move('e7', 'e5', 2);
    await Move('g1', 'f3', 3);
    assert.equal(await page.evaluate(() => window.tones), 2);
});
