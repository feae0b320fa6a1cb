// web/tools/service-worker-writer.mjs: writes the page's service worker, sw.js, into the built
// page's folder: the worker of web/src/service-worker.js with the list of the page's files and
// a hash of their content, so that every build that changes a file is a new worker with a
// cache of its own.
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

// The web folder, above this one.
const source = join(dirname(fileURLToPath(import.meta.url)), '..');
const Worker = 'sw.js';

// The files of the page under the folder, as paths relative to it: all but the worker itself
// and the package's tarball, which the page does not load.
function PageFiles(folder) {
    return readdirSync(folder, { recursive: true, withFileTypes: true })
        .filter((entry) => entry.isFile())
        .map((entry) => relative(folder, join(entry.parentPath ?? entry.path, entry.name)).split(sep).join('/'))
        .filter((path) => path !== Worker && !path.endsWith('.tgz'))
        .sort();
}

// The hash of the build in the folder: of every file of the page, its path and its content.
export function BuildHash(folder, files = PageFiles(folder)) {
    const hash = createHash('sha256');
    for (const file of files) hash.update(`${file}\0`).update(readFileSync(join(folder, file)));
    return hash.digest('hex').slice(0, 16);
}

// Returns the build's hash.
export function WriteServiceWorker(folder) {
    const files = PageFiles(folder);
    const build = BuildHash(folder, files);
    // The page's address is its folder; index.html is its name on the server.
    const urls = ['./', ...files.filter((file) => file !== 'index.html').map((file) => `./${file}`)];
    const worker = readFileSync(join(source, 'src/service-worker.js'), 'utf8');
    // Of the engine's two modules, the one that the page starts in this browser (as the
    // package's browser.mjs picks it): the other is never fetched.
    const head = `const Build = '${build}';\n` +
        "const OtherModule = typeof WebAssembly.Suspending === 'function' ? './kelvara-asyncify.' : './kelvara.';\n" +
        `const Files = ${JSON.stringify(urls)}.filter((file) => !file.startsWith(OtherModule));\n`;
    writeFileSync(join(folder, Worker), head + worker);
    return build;
}
