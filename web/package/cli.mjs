#!/usr/bin/env node
// cli.mjs: the kelvara command. Its first word picks a command from the table, each a module
// of this package that exports Run(argv): it gets the words after its own and may return (or
// resolve to) the exit status. Any other command line, none among them, is the engine's own:
// UCI on standard input and output, perft, --help.
const Commands = {
    bench: './bench.mjs',
};

const [word, ...rest] = process.argv.slice(2);
const command = Object.hasOwn(Commands, word) ? Commands[word] : null;
const { Run } = await import(command ?? './uci.mjs');
process.exitCode = await Run(command ? rest : process.argv.slice(2));
