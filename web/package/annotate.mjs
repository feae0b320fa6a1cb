// annotate.mjs: the annotate command: every game of a PGN file reviewed as the page reviews one,
// by one engine per core, and written back with its marks and evaluations in the file's order,
// with a progress bar on a terminal and a summary per game and per player at the end.
import { once } from 'node:events';
import { createWriteStream, openSync, readFileSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { parseArgs } from 'node:util';
import { startEngine } from './node.mjs';
import { AnnotatedPgn, MainLine, ReadGames } from './pgn.mjs';
import { ClassifyGame, DefaultLimits, GamePositions, ReviewPositions } from './review.mjs';
import { SummaryText } from './summary.mjs';

export const Usage = `usage: kelvara annotate GAMES.pgn [-o ANNOTATED.pgn] [--nodes N | --depth N | --movetime MS]
                        [--jobs N] [--shard I/N]
  Reviews every game of the file: each position searched at ${DefaultLimits.nodes} nodes unless told
  otherwise, each move judged by the expected score it lost and marked ?!, ? or ?? (as NAGs), and
  the evaluation after each move written as [%eval]. The games come out in the file's order,
  to standard output without -o; a game that cannot be read is left out with a message.
  --jobs N     engines run at once, one per core by default
  --shard I/N  only the I-th of every N games (I from 1), to share a file among machines: the
               parts together hold every game once, the I-th part games I, I+N, I+2N...
  At a number of nodes or a depth the output is the same on any machine and for any --jobs;
  at a time a position it is not.
`;

// The command line's words after "annotate"; resolves to the exit status. io carries the
// streams (standard output and error by default) and the engine's module, for tests.
export async function Run(argv, io = {}) {
    const { stdout = process.stdout, stderr = process.stderr, module } = io;
    let options;
    try {
        options = Options(argv);
    } catch (error) {
        stderr.write(`kelvara annotate: ${error.message}\n${Usage}`);
        return 2;
    }
    if (options.help) {
        stdout.write(Usage);
        return 0;
    }
    let text;
    let output = stdout;
    try {
        text = readFileSync(options.input, 'utf8');
        if (options.output) output = createWriteStream(null, { fd: openSync(options.output, 'w') });
    } catch (error) {
        stderr.write(`kelvara annotate: ${error.message}\n`);
        return 1;
    }

    const games = [];
    for (const entry of ReadGames(text)) {
        if ((entry.number - 1) % options.shard.count !== options.shard.index - 1) continue;
        try {
            if (entry.error) throw new Error(entry.error);
            games.push({ ...entry, main: MainLine(entry.game) });
        } catch (error) {
            stderr.write(`kelvara annotate: game ${entry.number} (line ${entry.line}) skipped: ${error.message}\n`);
        }
    }

    const progress = Progress(stderr, games.reduce((sum, game) => sum + game.main.moves.length + 1, 0));
    const texts = new Array(games.length);
    const summaries = new Array(games.length);
    let written = 0;
    // A game is written once those before it are, so the file's order holds whatever the jobs;
    // its text is dropped then, so that a big file's games are not all held at once.
    const Flush = () => {
        while (written < games.length && texts[written] !== undefined) {
            output.write((written > 0 ? '\n' : '') + texts[written]);
            texts[written] = null;
            written += 1;
        }
    };
    const engines = [];
    try {
        const jobs = Math.min(options.jobs, games.length);
        for (let i = 0; i < jobs; ++i) engines.push(startEngine(module ? { module } : {}));
        await Promise.all(engines);
        let next = 0;
        await Promise.all(engines.map(async (starting) => {
            const engine = await starting;
            while (next < games.length) {
                const index = next++;
                ({ text: texts[index], summary: summaries[index] } =
                    await Review(engine, games[index], options.limits, progress.Step));
                Flush();
            }
        }));
    } catch (error) {
        progress.End();
        stderr.write(`kelvara annotate: ${error.message}\n`);
        return 1;
    } finally {
        await Promise.all(engines.map((starting) => starting.then((engine) => engine.quit(), () => {})));
    }
    if (output !== stdout) {
        output.end();
        await once(output, 'close');
    }
    progress.End();
    stderr.write(SummaryText(summaries));
    return 0;
}

// One game reviewed: its annotated text and its summary.
async function Review(engine, game, limits, step) {
    const { startFen, moves, firstTurn } = game.main;
    const review = await ReviewPositions(engine, GamePositions(startFen, moves), limits, { onProgress: step });
    const classes = ClassifyGame(review.evaluations, firstTurn, { moves, bestMoves: review.bestMoves });
    const tag = (name) => game.game.headers.get(name) ?? '?';
    return {
        text: AnnotatedPgn(game.game, game.main, review, classes),
        summary: { number: game.number, white: tag('White'), black: tag('Black'), result: tag('Result'), sides: classes.sides },
    };
}

function Options(argv) {
    const { values, positionals } = parseArgs({
        args: argv,
        allowPositionals: true,
        options: {
            output: { type: 'string', short: 'o' },
            nodes: { type: 'string' },
            depth: { type: 'string' },
            movetime: { type: 'string' },
            jobs: { type: 'string', short: 'j' },
            shard: { type: 'string' },
            help: { type: 'boolean', short: 'h' },
        },
    });
    if (values.help) return { help: true };
    if (positionals.length !== 1) throw new Error('one PGN file is needed');
    const chosen = ['nodes', 'depth', 'movetime'].filter((name) => values[name] !== undefined);
    if (chosen.length > 1) throw new Error('one of --nodes, --depth and --movetime at most');
    const limits = chosen.length ? { [chosen[0]]: Count(values[chosen[0]], `--${chosen[0]}`) } : { ...DefaultLimits };
    const shard = values.shard ?? '1/1';
    const parts = shard.match(/^(\d+)\/(\d+)$/);
    if (!parts || Number(parts[1]) < 1 || Number(parts[1]) > Number(parts[2])) {
        throw new Error(`--shard ${shard}: I/N with I from 1 to N`);
    }
    return {
        input: positionals[0],
        output: values.output,
        limits,
        jobs: values.jobs === undefined ? availableParallelism() : Count(values.jobs, '--jobs'),
        shard: { index: Number(parts[1]), count: Number(parts[2]) },
    };
}

function Count(text, name) {
    const value = Number(text);
    if (!Number.isInteger(value) || value < 1) throw new Error(`${name} ${text}: a whole number from 1`);
    return value;
}

// The bar on standard error while it is a terminal, by the positions searched; nothing
// otherwise, so that a log or a pipe gets only the messages and the summary.
function Progress(stream, total) {
    const Width = 30;
    const startedAt = Date.now();
    let done = 0;
    const Draw = () => {
        const share = total ? done / total : 1;
        const filled = Math.round(share * Width);
        const seconds = (Date.now() - startedAt) / 1000;
        const left = done ? Math.round(seconds * (total - done) / done) : 0;
        stream.write(`\r[${'#'.repeat(filled)}${'.'.repeat(Width - filled)}] ${done}/${total} positions, ` +
            `${Math.round(100 * share)}%, ${Math.floor(left / 60)} min ${left % 60} s left `);
    };
    if (!stream.isTTY) return { Step() {}, End() {} };
    return {
        Step() {
            done += 1;
            Draw();
        },
        End() {
            stream.write('\n');
        },
    };
}
