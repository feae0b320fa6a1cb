// web/test/page-layout.test.mjs: the board and the game on one screen: on a phone a new game
// shows the board, and a game on the clock its clocks and whose move it is; the clocks stand by
// the board at every size; the board's coordinates are readable on their squares in both
// schemes.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { OpenPage, StartClockGame, UseBrowser } from './page-helpers.mjs';

const shared = UseBrowser();

// Whether the element lies whole within the window, as it is scrolled now.
const OnScreen = (page, selector) => page.evaluate((wanted) => {
    const box = document.querySelector(wanted).getBoundingClientRect();
    return box.height > 0 && box.top >= 0 && box.bottom <= window.innerHeight;
}, selector);

for (const { width, height } of [{ width: 390, height: 844 }, { width: 1280, height: 800 }]) {
    test(`${width} px: a 3+2 game shows the board, its clocks and "Your move" together, the clocks by the board`, async (t) => {
        const page = await OpenPage(t, shared, { width, height });
        await StartClockGame(page, 3, 2);
        await page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move');
        for (const selector of ['#board', '#clocks', '#game-status']) {
            assert.equal(await OnScreen(page, selector), true, `${selector} is off the screen`);
        }
        // Each clock is next to the board's edge: above it or below it, within its width.
        const board = await page.locator('#board').boundingBox();
        for (const clock of ['#clock-white', '#clock-black']) {
            const box = await page.locator(clock).boundingBox();
            const gap = Math.min(Math.abs(box.y - (board.y + board.height)), Math.abs(board.y - (box.y + box.height)));
            assert.ok(gap < 48, `${clock} is ${gap} px from the board`);
            assert.ok(box.x >= board.x - 1 && box.x + box.width <= board.x + board.width + 1, `${clock} is not within the board's width`);
        }
    });
}

test('on a phone a new game brings the board on screen, wherever the button was', async (t) => {
    const page = await OpenPage(t, shared, { width: 390, height: 844 });
    await page.click('#new-game');
    await page.waitForFunction(() => document.getElementById('game-status').textContent === 'Your move');
    assert.equal(await OnScreen(page, '#board'), true);
});

// The contrast of two colours "rgb(r, g, b)" as the web's guidelines measure it.
function Contrast(one, two) {
    const luminance = (colour) => {
        const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map((c) => {
            const v = Number(c) / 255;
            return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [light, dark] = [luminance(one), luminance(two)].sort((a, b) => b - a);
    return (light + 0.05) / (dark + 0.05);
}

for (const colorScheme of ['light', 'dark']) {
    test(`the coordinates stand out from their squares, ${colorScheme} scheme`, async (t) => {
        const page = await OpenPage(t, shared, { colorScheme });
        // Each coordinate with the colour of the square it is written on (its class names it).
        const pairs = await page.evaluate(() => {
            const square = (kind) => getComputedStyle(document.querySelector(`#board .board .square.${kind}`)).fill;
            return [...document.querySelectorAll('#board .coordinate')].map((text) => ({
                text: text.textContent,
                fill: getComputedStyle(text).fill,
                square: square(text.classList.contains('white') ? 'white' : 'black'),
            }));
        });
        assert.equal(pairs.length, 16);
        for (const { text, fill, square } of pairs) {
            const contrast = Contrast(fill, square);
            assert.ok(contrast >= 4.5, `${text}: ${fill} on ${square} is ${contrast.toFixed(2)}:1`);
        }
    });
}
