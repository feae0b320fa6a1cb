// web/test/offline.test.mjs: the page offline and installed, in headless Chromium: after one
// visit the page, its engine and its openings start with the server gone; a new build replaces
// the kept one at the next visit; the browser finds the page installable. A copy of the built
// page is served, so that it can be rebuilt here.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { LaunchChromium, LaunchChromiumProfile } from '../tools/chromium.mjs';
import { BuildHash, WriteServiceWorker } from '../tools/service-worker-writer.mjs';
import { Serve } from '../tools/serve.mjs';
import { EngineName } from './engine-process.mjs';

const Built = join(dirname(fileURLToPath(import.meta.url)), '../../build/web');
// What the first visit may download, compressed, with the service worker's copies.
const FirstVisitLimit = 250 * 1024;

let root;
let browser;
let port = 0;
let server = null;
let sockets = new Set();

before(async () => {
    root = mkdtempSync(join(tmpdir(), 'kelvara-offline-'));
    cpSync(Built, root, { recursive: true, filter: (path) => !path.endsWith('.tgz') });
    browser = await LaunchChromium();
});

after(async () => {
    await browser?.close();
    await StopServer();
    rmSync(root, { recursive: true, force: true });
});

// Serves the copy, always at the same address, so that the page keeps its origin; resolves to
// a count of the bytes sent since.
async function StartServer() {
    server = await Serve(root, port);
    port = server.address().port;
    sockets = new Set();
    server.on('connection', (socket) => sockets.add(socket));
    return () => [...sockets].reduce((sum, socket) => sum + socket.bytesWritten, 0);
}

async function StopServer() {
    if (!server) return;
    server.closeAllConnections();
    await new Promise((resolve) => server.close(resolve));
    server = null;
}

async function OpenPage(t) {
    const context = await browser.newContext();
    t.after(() => context.close());
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(error.message));
    page.on('console', (message) => {
        if (['error', 'warning'].includes(message.type())) problems.push(message.text());
    });
    t.after(() => assert.deepEqual(problems, [], 'the page complained'));
    return page;
}

async function Ready(page) {
    await page.waitForSelector('body[data-engine=ready]', { timeout: 15000 });
}

// Waits until the page's only cache is the one named, as a busy machine may show it a moment
// after the worker became active.
async function CacheBecomes(page, name) {
    await page.evaluate(async (wanted) => {
        await navigator.serviceWorker.ready;
        while ((await caches.keys()).join() !== wanted) await new Promise((resolve) => setTimeout(resolve, 50));
    }, name);
}

test('after one visit the page and its engine start offline, and a new build replaces them',
    { timeout: 60000 }, async (t) => {
    const sent = await StartServer();
    t.after(StopServer);
    const page = await OpenPage(t);
    await page.goto(`http://127.0.0.1:${port}/`);
    await Ready(page);
    // Read, not written again: the page may be fetching its worker at this moment.
    const firstBuild = BuildHash(root);
    await CacheBecomes(page, `kelvara-${firstBuild}`);
    assert.ok(sent() <= FirstVisitLimit, `the first visit downloaded ${sent()} bytes`);

    await StopServer();
    await page.reload();
    await Ready(page);
    assert.equal(await page.textContent('#engine-status'), `${EngineName} is ready`);
    // The openings' table, fetched after the engine, comes from the cache too.
    await page.waitForFunction(() => document.getElementById('opening').dataset.loaded === 'true');

    // A new build: the next visit shows it, and its files replace the kept ones.
    await StartServer();
    const html = readFileSync(join(root, 'index.html'), 'utf8');
    const marked = html.replace('<title>', '<meta name="build" content="second"><title>');
    writeFileSync(join(root, 'index.html'), marked);
    const secondBuild = WriteServiceWorker(root);
    assert.notEqual(secondBuild, firstBuild);
    await page.reload();
    await Ready(page);
    await CacheBecomes(page, `kelvara-${secondBuild}`);

    await StopServer();
    await page.reload();
    await Ready(page);
    assert.equal(await page.getAttribute('meta[name=build]', 'content'), 'second');
});

test('the browser finds the page installable', async (t) => {
    await StartServer();
    const profile = mkdtempSync(join(tmpdir(), 'kelvara-profile-'));
    const context = await LaunchChromiumProfile(profile);
    t.after(async () => {
        await context.close();
        rmSync(profile, { recursive: true, force: true });
        await StopServer();
    });
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${port}/`);
    await Ready(page);
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const session = await context.newCDPSession(page);
    const manifest = await session.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    assert.equal(JSON.parse(manifest.data).name, 'Kelvara');
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
});
