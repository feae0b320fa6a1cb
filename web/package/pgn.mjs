// pgn.mjs: the games of a PGN file in, and each back out with its review: the marks as NAGs and
// the evaluation after each move as "[%eval ...]", its variations, comments and tags as they
// were (with the seven tags every exported game has, "?" where one was missing). chessops
// reads and writes the text.
import {
    Chess, EngineUci, makeComment, makeFen, makePgn, makeSan, normalizeMove, parseFen, parseSan, parseUci,
    PgnParser, startingPosition,
} from './chess.mjs';

// The NAG of each mark, and the NAGs that judge a move, which a mark replaces.
const MarkNags = { '?': 2, '??': 4, '?!': 6 };
const JudgementNags = [1, 2, 3, 4, 5, 6];
// chessops writes a game's moves on one line; PGN's export form keeps lines within this.
const LineWidth = 80;

// Every game of the text in order, as { number, line, game } with its number from 1, the
// line it starts on and the chessops game, or { number, line, error } for one that could not
// be read.
export function ReadGames(text) {
    const games = [];
    let line = 0;
    let start = 0;
    const parser = new PgnParser((game, error) => {
        games.push({ number: games.length + 1, line: start, ...(error ? { error: error.message } : { game }) });
        start = 0;
    });
    for (const content of text.split('\n')) {
        line += 1;
        if (!start && content.trim() !== '' && !content.startsWith('%')) start = line;
        parser.parse(content + '\n', { stream: true });
    }
    parser.parse('');
    return games;
}

// The main line of a game as the review needs it: { startFen, moves, firstTurn } with the
// moves in UCI. Throws an Error that says what is wrong with the game.
export function MainLine(game) {
    const start = startingPosition(game.headers);
    if (start.isErr) throw new Error(`its starting position is refused (${start.error.message})`);
    const board = start.value;
    if (board.rules !== 'chess') throw new Error(`it is not standard chess but ${board.rules}`);
    const startFen = makeFen(board.toSetup());
    const moves = [];
    for (const { san } of game.moves.mainline()) {
        const move = parseSan(board, san);
        if (!move) throw new Error(`${MoveNumber(board)}${san} is not a legal move`);
        moves.push(EngineUci(board, move));
        board.play(move);
    }
    return { startFen, moves, firstTurn: startFen.split(' ')[1] };
}

// The game's text with the review on its main line: the mark of each classed move as its NAG
// (instead of any judgement it had), and a comment before the game's own with the evaluation
// after the move, and for a marked move its class and the engine's choice, as the page writes
// them. An evaluation the game had is replaced.
export function AnnotatedPgn(game, main, review, classes) {
    const board = Chess.fromSetup(parseFen(main.startFen).unwrap()).unwrap();
    let i = 0;
    for (const node of game.moves.mainlineNodes()) {
        const classed = classes.moves[i];
        const evaluation = review.evaluations[i + 1];
        const best = review.bestMoves[i];
        const words = [];
        if (classed?.kind) {
            words.push(`${classed.kind[0].toUpperCase()}${classed.kind.slice(1)}.`);
            const bestMove = best && parseUci(best);
            if (bestMove) words.push(`${makeSan(board, normalizeMove(board, bestMove))} was best.`);
            node.data.nags = [...(node.data.nags ?? []).filter((nag) => !JudgementNags.includes(nag)), MarkNags[classed.mark]];
        }
        const comment = makeComment({
            text: words.length ? words.join(' ') : undefined,
            evaluation: PgnEvaluation(evaluation),
        });
        const own = (node.data.comments ?? []).map((text) => text.replace(/\s*\[%eval [^\]]*\]\s*/g, ' ').trim())
            .filter((text) => text !== '');
        node.data.comments = comment ? [comment, ...own] : own;
        board.play(parseSan(board, node.data.san));
        i += 1;
    }
    const text = makePgn(game);
    const body = text.indexOf('\n\n') + 2;
    return text.slice(0, body) + text.slice(body).split('\n').map(Wrap).join('\n');
}

// The line broken at spaces into lines of at most LineWidth characters, a longer word alone;
// a move stays with its number, and a command in a comment, as "[%eval -0.43]", is never
// broken, for readers that want it whole.
function Wrap(line) {
    const lines = [];
    let current = '';
    for (const word of line.match(/\d+\.(?:\.\.)? \S+|\[%[^\]]*\]|\S+/g) ?? []) {
        if (current && current.length + 1 + word.length > LineWidth) {
            lines.push(current);
            current = word;
        } else {
            current = current ? `${current} ${word}` : word;
        }
    }
    lines.push(current);
    return lines.join('\n');
}

// The evaluation as chessops writes it, none for a checkmate on the board.
function PgnEvaluation(evaluation) {
    if (!evaluation || evaluation.winner !== undefined) return undefined;
    if (evaluation.mate !== undefined) return { mate: evaluation.mate };
    return { pawns: evaluation.cp / 100 };
}

// "12. " or "12... " for the move about to be played.
function MoveNumber(board) {
    return board.turn === 'white' ? `${board.fullmoves}. ` : `${board.fullmoves}... `;
}
