// bench.mjs: the kelvara bench command: the engine's signature search of its fixed positions,
// which prints the node total last.
import { Run as RunEngine } from './uci.mjs';

export function Run(argv) {
    return RunEngine(['bench', ...argv]);
}
