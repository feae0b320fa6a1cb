// web/tools/chromium.mjs: headless Chromium for the page's tests and measurements: the one that
// CHROMIUM names, else the one on PATH, started without connections of its own, since the
// machine may have no network.
import { spawnSync } from 'node:child_process';
import { chromium } from 'playwright-core';

function Options() {
    let path = process.env.CHROMIUM;
    if (!path) {
        const found = spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' });
        if (found.status !== 0) throw new Error('chromium is not on PATH; CHROMIUM may name it');
        path = found.stdout.trim();
    }
    return {
        executablePath: path,
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'],
    };
}

export function LaunchChromium() {
    return chromium.launch(Options());
}

// A browser context with a profile in the folder, as a person's browser has, not the private
// one of LaunchChromium's contexts: what a browser offers to install only there needs one.
export function LaunchChromiumProfile(folder) {
    return chromium.launchPersistentContext(folder, Options());
}
