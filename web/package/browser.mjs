// browser.mjs: the engine in a web worker of its own. Each message to the worker is one UCI
// line and each message from it one output line. The module (kelvara.js, which fetches
// kelvara.wasm from beside itself) is taken from beside this file, which a bundler leaves
// beside the bundle, or from the URL that the option module gives.
import { Connect } from './dialogue.mjs';

export { ParseInfo as parseInfo, PositionRefused } from './dialogue.mjs';

// A module that fails to fetch kelvara.wasm fails inside the worker, where no event reaches
// the page; an engine silent this long after its start has its kelvara.wasm asked for, so
// that a missing one rejects the start. A healthy start answers well before, and asks nothing.
const SilentStartMs = 500;

// What the server answered for kelvara.wasm, when that shows the module cannot start: an
// error status, or a page in its place (a server that answers every address with its page).
// A request that fails (offline, the file kept by a service worker) proves nothing.
async function WasmProblem(moduleUrl) {
    const url = new URL('kelvara.wasm', moduleUrl);
    let response;
    try {
        response = await fetch(url, { method: 'HEAD' });
    } catch {
        return null;
    }
    if (!response.ok && response.status !== 405 && response.status !== 501) {
        return `${url} answered ${response.status} ${response.statusText}`.trim();
    }
    if (response.ok && /^text\/html/.test(response.headers.get('content-type') ?? '')) {
        return `${url} is a page, not the WebAssembly module`;
    }
    return null;
}

export function startEngine(options = {}) {
    const base = globalThis.document?.baseURI ?? location.href;
    const moduleUrl = new URL(options.module ?? new URL('./kelvara.js', import.meta.url), base);
    let worker;
    try {
        worker = new Worker(moduleUrl, { name: 'kelvara' });
    } catch (error) {
        if (error.name !== 'SecurityError') return Promise.reject(error);
        return Promise.reject(new Error(`the engine's module ${moduleUrl} is not on the page's origin ` +
            `(${location.origin}), and a worker's script must be: serve kelvara.js and kelvara.wasm from ` +
            'it, or give startEngine({ module }) their address there', { cause: error }));
    }
    return Connect({
        send(line) {
            worker.postMessage(line);
        },
        listen(deliver, fail) {
            let heard = false;
            const timer = setTimeout(async () => {
                const problem = await WasmProblem(moduleUrl);
                if (!problem || heard) return;
                worker.terminate();
                fail(new Error(`the engine failed: ${problem}`));
            }, SilentStartMs);
            worker.onmessage = (event) => {
                heard = true;
                clearTimeout(timer);
                deliver(String(event.data));
            };
            worker.onerror = (event) => {
                event.preventDefault();
                clearTimeout(timer);
                fail(new Error(`the engine failed: ${event.message || 'its module did not load'}`));
            };
        },
        close() {
            worker.terminate();
        },
    }, options);
}
