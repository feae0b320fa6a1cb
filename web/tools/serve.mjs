// web/tools/serve.mjs: serves the built page and engine module on the loopback address, for `make
// serve` and the page's tests. The module needs no special headers: it uses no shared memory.
// Each file goes out compressed as the browser accepts it (brotli, else gzip), with a tag of
// its content, so that a browser that has it asks only whether it changed.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const Types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.svg': 'image/svg+xml',
    '.wasm': 'application/wasm',
    '.webmanifest': 'application/manifest+json',
    '.json': 'application/json',
    '.png': 'image/png',
    '.tgz': 'application/gzip',
};
// What is compressed already.
const Packed = new Set(['.png', '.tgz']);

const Encoders = {
    br: (bytes) => brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 9 } }),
    gzip: (bytes) => gzipSync(bytes, { level: 9 }),
};

// The encoding to send, from the request's Accept-Encoding: brotli over gzip, none when the
// browser takes neither (a q of 0 refuses one).
export function ChooseEncoding(header = '') {
    const accepted = new Set();
    for (const part of header.split(',')) {
        const [name, ...parameters] = part.trim().toLowerCase().split(';');
        const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
        if (q === undefined || Number(q.slice(2)) > 0) accepted.add(name);
    }
    return ['br', 'gzip'].find((name) => accepted.has(name) || accepted.has('*')) ?? 'identity';
}

// Each file's bytes, tag and compressed forms, kept while the file is unchanged.
const files = new Map();

async function Load(file) {
    const info = await stat(file);
    if (!info.isFile()) return null;
    const stamp = `${info.mtimeMs}:${info.size}`;
    let entry = files.get(file);
    if (entry?.stamp !== stamp) {
        const identity = await readFile(file);
        const tag = `"${createHash('sha256').update(identity).digest('base64url').slice(0, 22)}"`;
        entry = { stamp, tag, bodies: { identity } };
        files.set(file, entry);
    }
    return entry;
}

// The file's path under the root for the request's path; null when the path is malformed
// (an escape that decodes to no text, a zero byte), '' when it leads outside the root.
function Resolve(root, url) {
    let path;
    try {
        path = decodeURIComponent(new URL(url, 'http://host').pathname);
    } catch {
        return null;
    }
    if (path.includes('\0')) return null;
    const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
    return file === root || file.startsWith(root + sep) ? file : '';
}

async function Answer(root, request, response) {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
        response.writeHead(405, { Allow: 'GET, HEAD' }).end();
        return;
    }
    const file = Resolve(root, request.url);
    if (file === null) {
        response.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad request\n');
        return;
    }
    if (file === '') {
        response.writeHead(403).end();
        return;
    }
    const entry = await Load(file).catch(() => null);
    if (!entry) {
        response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
        return;
    }
    const type = extname(file);
    const headers = { 'Cache-Control': 'no-cache', ETag: entry.tag, Vary: 'Accept-Encoding' };
    if (request.headers['if-none-match'] === entry.tag) {
        response.writeHead(304, headers).end();
        return;
    }
    const encoding = Packed.has(type) ? 'identity' : ChooseEncoding(request.headers['accept-encoding']);
    entry.bodies[encoding] ??= Encoders[encoding](entry.bodies.identity);
    const body = entry.bodies[encoding];
    headers['Content-Type'] = Types[type] ?? 'application/octet-stream';
    headers['Content-Length'] = body.length;
    if (encoding !== 'identity') headers['Content-Encoding'] = encoding;
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
}

// Resolves to the listening server; port 0 takes a free one.
export function Serve(folder, port) {
    const root = resolve(folder);
    const server = createServer((request, response) => {
        Answer(root, request, response).catch(() => {
            if (!response.headersSent) response.writeHead(500);
            response.end();
        });
    });
    return new Promise((listening, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => listening(server));
    });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const root = normalize(process.argv[2] ?? 'build/web');
    const server = await Serve(root, Number(process.env.PORT ?? 8080));
    console.log(`Serving ${root} at http://127.0.0.1:${server.address().port}/ (Ctrl-C ends it)`);
}
