// web/test/module.test.mjs: the WebAssembly engine as a command under Node, as a GUI drives it:
// the bench signature, and the input read while a search runs.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { EngineName, Module, StartEngine } from './engine-process.mjs';

const BenchTotal = 4426544;

test('bench prints the signature node total', () => {
    const run = spawnSync(process.execPath, [Module, 'bench'], { encoding: 'utf8', timeout: 120000 });
    assert.equal(run.status, 0, run.stderr);
    const last = run.stdout.trim().split('\n').pop();
    assert.match(last, new RegExp(`^${BenchTotal} nodes \\d+ nps$`));
});

for (const ending of ['stop', 'quit']) {
    test(`a search reads isready, then ${ending}, while it runs`, async (t) => {
        const engine = StartEngine(t);
        engine.send('uci');
        await engine.lineMatching(/^uciok$/);
        assert.ok(engine.lines.includes(`id name ${EngineName}`));
        engine.send('position startpos moves e2e4');
        engine.send('go infinite');
        await engine.lineMatching(/^info depth /);
        engine.send('isready');
        await engine.lineMatching(/^readyok$/);
        assert.ok(!engine.lines.some((line) => line.startsWith('bestmove')), 'isready ended the search');
        const endedAt = engine.lines.length;
        engine.send(ending);
        assert.match(await engine.lineMatching(/^bestmove /, endedAt), /^bestmove [a-h][1-8][a-h][1-8]/);
        if (ending === 'stop') engine.send('quit');
        assert.equal(await engine.exitCode(), 0);
    });
}

test('ponderhit turns a ponder search into a timed one, and the end of the input quits', async (t) => {
    const engine = StartEngine(t);
    engine.send('position startpos moves e2e4 e7e5');
    engine.send('go ponder wtime 1000 btime 1000');
    await engine.lineMatching(/^info depth /);
    assert.ok(!engine.lines.some((line) => line.startsWith('bestmove')), 'a ponder search answered');
    engine.send('ponderhit');
    await engine.lineMatching(/^bestmove /, 0, 3000);
    const searchAt = engine.lines.length;
    engine.send('go infinite');
    await engine.lineMatching(/^info depth /, searchAt);
    engine.child.stdin.end();
    assert.equal(await engine.exitCode(), 0);
    assert.match(engine.lines.at(-1), /^bestmove /);
});

test('a Hash size the heap cannot grow to is answered with the size the table got', async (t) => {
    // Memory of at most 256 MB, as a browser may give.
    const limit = join(tmpdir(), 'kelvara-memory-limit.cjs');
    writeFileSync(limit, `
        const grow = WebAssembly.Memory.prototype.grow;
        WebAssembly.Memory.prototype.grow = function (pages) {
            if (this.buffer.byteLength / 65536 + pages > 4096) throw new RangeError('refused');
            return grow.call(this, pages);
        };`);
    const engine = StartEngine(t, ['--require', limit]);
    engine.send('setoption name Hash value 128');
    engine.send('setoption name Hash value 512');
    engine.send('go depth 6');
    await engine.lineMatching(/^bestmove /);
    engine.send('quit');
    await engine.exitCode();
    const messages = engine.lines.filter((line) => line.startsWith('info string'));
    assert.equal(messages.length, 1, messages.join('\n'));
    assert.match(messages[0], /^info string Hash 512 MB cannot be had; the table has (64|128) MB$/);
});
