// web/test/engine-process.mjs: the WebAssembly engine run as a command under Node, with its
// input and output lines, for the tests.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { EngineVersion } from '../tools/pack.mjs';

export const Module = join(dirname(fileURLToPath(import.meta.url)), '../../build/web/kelvara.js');
// The engine's name as it announces itself, with the version from the one place it is written.
export const EngineName = `Kelvara ${EngineVersion()}`;

// The engine under Node with its input and output lines, ended with the test; node options go
// before the module.
export function StartEngine(t, nodeOptions = []) {
    const child = spawn(process.execPath, [...nodeOptions, Module], { stdio: 'pipe' });
    t.after(() => child.kill());
    const lines = [];
    let waiting = null;
    let partial = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (text) => {
        const parts = (partial + text).split('\n');
        partial = parts.pop();
        lines.push(...parts);
        if (waiting) waiting();
    });
    return {
        child,
        lines,
        send(line) {
            child.stdin.write(line + '\n');
        },
        // The first line from index on that matches; fails after the time given.
        async lineMatching(pattern, from = 0, timeoutMs = 10000) {
            const deadline = Date.now() + timeoutMs;
            for (;;) {
                const found = lines.slice(from).find((line) => pattern.test(line));
                if (found) return found;
                const left = deadline - Date.now();
                assert.ok(left > 0, `no line matching ${pattern} in ${timeoutMs} ms`);
                await new Promise((resolve) => {
                    const timer = setTimeout(resolve, left);
                    waiting = () => {
                        clearTimeout(timer);
                        resolve();
                    };
                });
            }
        },
        async exitCode() {
            if (child.exitCode !== null) return child.exitCode;
            const [code] = await once(child, 'exit');
            return code;
        },
    };
}
