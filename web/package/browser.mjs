// browser.mjs: the engine in a web worker of its own. Each message to the worker is one UCI
// line and each message from it one output line. The module (kelvara.js, which fetches
// kelvara.wasm from beside itself) is taken from beside this file, which a bundler leaves
// beside the bundle, or from the URL that the option module gives. Where the browser cannot
// suspend WebAssembly through promises (WebAssembly.Suspending) the module beside this file is
// the slower build that waits without, kelvara-asyncify.js.
import { Connect } from './dialogue.mjs';

const ModuleName = typeof WebAssembly.Suspending === 'function' ? './kelvara.js' : './kelvara-asyncify.js';

export { ParseInfo as parseInfo, PositionRefused } from './dialogue.mjs';

export function startEngine(options = {}) {
    let worker;
    try {
        worker = new Worker(options.module ?? new URL(ModuleName, import.meta.url), { name: 'kelvara' });
    } catch (error) {
        return Promise.reject(error);
    }
    return Connect({
        send(line) {
            worker.postMessage(line);
        },
        listen(deliver, fail) {
            worker.onmessage = (event) => deliver(String(event.data));
            worker.onerror = (event) => {
                event.preventDefault();
                fail(new Error(`the engine failed: ${event.message || 'its module did not load'}`));
            };
        },
        close() {
            worker.terminate();
        },
    }, options);
}
