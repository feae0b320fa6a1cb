// web/test/serve.test.mjs: the page's server: malformed and stray requests answered and the
// server still serving; what it sends compressed as the browser accepts, and revalidated by
// its tag.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { ChooseEncoding, Serve } from '../tools/serve.mjs';

const Page = '<!doctype html><title>page</title>' + '<p>a line of the page</p>'.repeat(200);
const Wasm = Buffer.alloc(4096, 7);

let root;
let server;

before(async () => {
    root = mkdtempSync(join(tmpdir(), 'kelvara-serve-'));
    mkdirSync(join(root, 'assets'));
    writeFileSync(join(root, 'index.html'), Page);
    writeFileSync(join(root, 'kelvara.wasm'), Wasm);
    server = await Serve(root, 0);
});

after(() => {
    server?.close();
    rmSync(root, { recursive: true, force: true });
});

// The raw path is sent as it is, as a client that does not clean it up would.
function Get(path, headers = {}, method = 'GET') {
    return new Promise((resolve, reject) => {
        const address = { host: '127.0.0.1', port: server.address().port, path, method, headers };
        const sent = request(address, (response) => {
            const chunks = [];
            response.on('data', (chunk) => chunks.push(chunk));
            response.on('end', () => resolve(
                { status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
        });
        sent.on('error', reject);
        sent.end();
    });
}

test('malformed and stray requests are answered, and the server goes on serving', async () => {
    const cases = [
        ['/%', 400],
        ['/%E0%A4%A', 400],
        ['/index%00.html', 400],
        ['/..%2F..%2Fetc%2Fpasswd', 403],
        ['/missing.js', 404],
        ['/assets', 404],
    ];
    for (const [path, status] of cases) {
        assert.equal((await Get(path)).status, status, path);
        assert.equal((await Get('/')).status, 200, `after ${path}`);
    }
    assert.equal((await Get('/', {}, 'POST')).status, 405);
});

test('files go out compressed as the browser accepts, with their type', async () => {
    const cases = [
        ['/', 'gzip, deflate, br', 'br', 'text/html; charset=utf-8', Page],
        ['/', 'gzip', 'gzip', 'text/html; charset=utf-8', Page],
        ['/kelvara.wasm', 'br', 'br', 'application/wasm', Wasm],
        ['/kelvara.wasm', 'br;q=0, gzip', 'gzip', 'application/wasm', Wasm],
        ['/index.html', '', undefined, 'text/html; charset=utf-8', Page],
    ];
    for (const [path, accepted, encoding, type, content] of cases) {
        const response = await Get(path, { 'Accept-Encoding': accepted });
        assert.equal(response.headers['content-encoding'], encoding, `${path} for ${accepted}`);
        assert.equal(response.headers['content-type'], type);
        assert.match(response.headers.vary, /Accept-Encoding/);
        const decode = { br: brotliDecompressSync, gzip: gunzipSync }[encoding] ?? ((body) => body);
        assert.deepEqual(decode(response.body), Buffer.from(content), path);
        if (encoding) {
            const size = response.body.length;
            assert.ok(size < Buffer.from(content).length / 4, `${path} in ${size} bytes`);
        }
    }
});

test('a file the browser has is revalidated by its tag, and a changed one sent anew', async () => {
    const first = await Get('/kelvara.wasm', { 'Accept-Encoding': 'br' });
    assert.equal((await Get('/kelvara.wasm', { 'If-None-Match': first.headers.etag })).status, 304);
    writeFileSync(join(root, 'kelvara.wasm'), Buffer.alloc(4096, 8));
    const changed = await Get('/kelvara.wasm', { 'If-None-Match': first.headers.etag });
    assert.equal(changed.status, 200);
    assert.notEqual(changed.headers.etag, first.headers.etag);
    writeFileSync(join(root, 'kelvara.wasm'), Wasm);
});

test('the encoding chosen from Accept-Encoding', () => {
    const cases = [['br, gzip', 'br'], ['gzip;q=0.5, br;q=0', 'gzip'], ['*', 'br'], ['deflate', 'identity'],
        ['', 'identity'], [undefined, 'identity'], ['GZIP', 'gzip']];
    for (const [header, encoding] of cases) assert.equal(ChooseEncoding(header), encoding, header);
});
