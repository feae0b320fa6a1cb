// web/tools/icons.mjs: renders the page's icon, web/icons/icon.svg, as the PNG sizes that an
// installed web app needs, with headless Chromium: node web/tools/icons.mjs after a change to it.
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LaunchChromium } from './chromium.mjs';

const folder = join(dirname(fileURLToPath(import.meta.url)), '../icons');
const svg = readFileSync(join(folder, 'icon.svg'), 'utf8');
const browser = await LaunchChromium();
for (const size of [192, 512]) {
    const page = await browser.newPage({ viewport: { width: size, height: size } });
    const style = `body{margin:0}svg{display:block;width:${size}px;height:${size}px}`;
    await page.setContent(`<style>${style}</style>${svg}`);
    await page.screenshot({ path: join(folder, `icon-${size}.png`) });
    await page.close();
}
await browser.close();
