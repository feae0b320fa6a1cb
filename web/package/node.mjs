// node.mjs: the engine as a child process of Node, the module run as a command that reads UCI
// on its standard input and writes its lines on its standard output. The module is the one
// beside this file, or the path (or file: URL) that the option module gives.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { Connect } from './dialogue.mjs';

export { ParseInfo as parseInfo, PositionRefused } from './dialogue.mjs';

// How long a quit engine has to end before it is killed.
const QuitGraceMs = 2000;
// How much of what the engine's process wrote on its standard error an error quotes.
const ComplaintChars = 2000;

export function startEngine(options = {}) {
    const module = options.module ?? new URL('./kelvara.js', import.meta.url);
    const isUrl = module instanceof URL || String(module).startsWith('file:');
    const path = isUrl ? fileURLToPath(module) : String(module);
    const child = spawn(process.execPath, [path], { stdio: 'pipe' });
    child.stdin.on('error', () => {});  // the engine has gone; its exit says so
    // The engine writes nothing there; Node does, when the module cannot run.
    let complaint = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (text) => {
        complaint = (complaint + text).slice(-ComplaintChars);
    });
    return Connect({
        send(line) {
            if (child.stdin.writable) child.stdin.write(line + '\n');
        },
        listen(deliver, fail) {
            let partial = '';
            child.stdout.setEncoding('utf8');
            child.stdout.on('data', (text) => {
                const lines = (partial + text).split('\n');
                partial = lines.pop();
                for (const line of lines) deliver(line);
            });
            child.on('error', (error) => fail(error));
            child.on('close', (code, signal) => {
                const said = complaint.trim() ? `: ${complaint.trim()}` : '';
                fail(new Error(`the engine ended with ${signal ?? `status ${code}`}${said}`));
            });
        },
        close() {
            if (child.exitCode !== null || child.signalCode !== null) return undefined;
            return new Promise((resolve) => {
                const timer = setTimeout(() => child.kill(), QuitGraceMs);
                child.once('close', () => {
                    clearTimeout(timer);
                    resolve();
                });
                child.stdin.end();
            });
        },
    }, options);
}
