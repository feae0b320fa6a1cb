// uci.mjs: the engine's module run as a command with the words given, its standard input,
// output and error those of this process: a UCI engine for any GUI where only Node is installed.
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { fileURLToPath } from 'node:url';

const Module = fileURLToPath(new URL('./kelvara.js', import.meta.url));

// Resolves to the exit status, which a signal that ended the engine makes 1.
export async function Run(argv) {
    const child = spawn(process.execPath, [Module, ...argv], { stdio: 'inherit' });
    const [code] = await once(child, 'exit');
    return code ?? 1;
}
