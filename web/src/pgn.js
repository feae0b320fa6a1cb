// web/src/pgn.js: a game in and out as PGN. chess.js reads it, headers and all; the writer is
// our own, since chess.js keeps its comments by position (a position reached twice would carry
// one comment) and writes no move marks, and a reviewed game needs both: an evaluation after
// every move as "[%eval 0.35]" or "[%eval #-2]", and "?!", "?" or "??" on the moves that lost.
import { Chess, DEFAULT_POSITION } from 'chess.js';

// The tags every game has, in the order they come first.
const SevenTagRoster = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];
const LineWidth = 80;

// The chess.js game of the text, headers and all, as { chess, games }, or { error } saying why
// there is none. chess.js reads one game; of a file of several (as sites export a player's
// games), the first is read, and games says how many there are.
export function ReadPgn(text) {
    if (text.trim() === '') return { error: 'There is no PGN to read' };
    // A game's tags start after a blank line only where a game ended before them.
    const games = text.trim().split(/\r?\n\s*\r?\n(?=\s*\[)/);
    const chess = new Chess();
    try {
        chess.loadPgn(games[0]);
    } catch (error) {
        return { error: `Not a PGN chess.js can read: ${error.message}` };
    }
    return { chess, games: games.length };
}

// The game as PGN text. game: { headers, startFen, moves: [{ san }] }; review, when there is one:
// { evaluations: [per position from the start, from White's side, or null],
//   moves: [per move, null or { kind, mark }], bestMoves: [per position, UCI or ''] }.
export function WritePgn(game, review = null) {
    const startFen = game.startFen ?? DEFAULT_POSITION;
    const board = new Chess(startFen);
    const tokens = [];
    let anchor = true;  // whether the next move needs its number, as a black move after a comment does
    game.moves.forEach(({ san }, i) => {
        const before = board.fen();
        const number = board.moveNumber();
        const white = board.turn() === 'w';
        const move = board.move(san);
        const reviewed = review?.moves?.[i];
        // A move and its number stay on one line.
        const prefix = white ? `${number}. ` : anchor ? `${number}... ` : '';
        tokens.push(prefix + move.san + (reviewed?.mark ?? ''));
        const comment = MoveComment(before, move, review?.evaluations?.[i + 1], reviewed,
            review?.bestMoves?.[i]);
        if (comment) tokens.push(`{ ${comment} }`);
        anchor = comment !== '';
    });
    const headers = { ...game.headers };
    if (!headers.Result || headers.Result === '*') headers.Result = BoardResult(board);
    tokens.push(headers.Result);
    return HeaderLines(headers, startFen) + '\n' + Wrap(tokens) + '\n';
}

// The evaluation after the move, and for a move that lost, its class and the engine's choice.
function MoveComment(before, move, evaluation, reviewed, bestMove) {
    const words = [];
    if (evaluation && evaluation.winner === undefined) words.push(`[%eval ${EvalText(evaluation)}]`);
    if (reviewed?.kind) {
        words.push(reviewed.kind[0].toUpperCase() + reviewed.kind.slice(1) + '.');
        const best = bestMove && bestMove !== move.lan ? SanOf(before, bestMove) : '';
        if (best) words.push(`${best} was best.`);
    }
    return words.join(' ');
}

// "0.35", "-1.20", "#3", "#-2": pawns or moves to mate, from White's side.
export function EvalText(evaluation) {
    if (evaluation.mate !== undefined) return `#${evaluation.mate}`;
    return (evaluation.cp / 100).toFixed(2);
}

// The move in standard notation, '' where it is none of the position's.
export function SanOf(fen, uci) {
    try {
        return new Chess(fen).move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }).san;
    } catch {
        return '';
    }
}

// The result the board itself gives, "*" when the game goes on or ended otherwise.
function BoardResult(board) {
    if (board.isCheckmate()) return board.turn() === 'w' ? '0-1' : '1-0';
    if (board.isStalemate() || board.isInsufficientMaterial()) return '1/2-1/2';
    return '*';
}

function HeaderLines(headers, startFen) {
    const tags = { ...headers };
    delete tags.SetUp;
    delete tags.FEN;
    for (const name of SevenTagRoster) tags[name] ??= name === 'Date' ? '????.??.??' : '?';
    if (startFen !== DEFAULT_POSITION) Object.assign(tags, { SetUp: '1', FEN: startFen });
    const names = [...SevenTagRoster, ...Object.keys(tags).filter((name) => !SevenTagRoster.includes(name))];
    const escape = (value) => String(value).replace(/[\\"]/g, '\\$&');
    return names.map((name) => `[${name} "${escape(tags[name])}"]\n`).join('');
}

// The tokens on lines of at most LineWidth characters, a comment never split.
function Wrap(tokens) {
    const lines = [];
    let line = '';
    for (const token of tokens) {
        if (line && line.length + 1 + token.length > LineWidth) {
            lines.push(line);
            line = token;
        } else {
            line = line ? `${line} ${token}` : token;
        }
    }
    lines.push(line);
    return lines.join('\n');
}
