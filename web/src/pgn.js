// web/src/pgn.js: games in and out as PGN, through chessops's reader and writer, the whole tree
// kept: variations to any depth, comments before and after moves, NAGs and the commands in the
// comments. A file is read game by game; a game that cannot be played is left out and said why.
import { PgnParser, emptyHeaders, makeComment, parseComment } from 'chessops/pgn';
import { parseSan } from 'chessops/san';
import { makeUci } from 'chessops/util';
import { PgnMoveLabel, PositionOf, ReadPosition, StartFen } from './rules.js';
import { GameTree } from './tree.js';

// The tags every game has, in the order they come first.
const SevenTagRoster = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];
const LineWidth = 80;
// The NAGs PGN also writes as marks after the move.
export const NagMarks = { 1: '!', 2: '?', 3: '!!', 4: '??', 5: '!?', 6: '?!' };
export const MarkNags = Object.fromEntries(Object.entries(NagMarks).map(([nag, mark]) => [mark, Number(nag)]));
// A game whose text is longer than this (in characters, comments and all) is refused rather
// than read: no played game comes near.
const MaxGameText = 4_000_000;

// Every game of the text: { games: [{ tree, headers (a Map), number, line }], skipped: [text] },
// each game numbered from 1 in the file and its line the one its text starts on; a game that
// cannot be played is in `skipped` with its number, its line and the reason.
export function ReadPgnFile(text) {
    const games = [];
    const skipped = [];
    let number = 0;
    let firstLine = 0;
    let lineNo = 0;
    let lines = [];
    let ended = false;
    const parser = new PgnParser((game, error) => {
        ended = true;
        ++number;
        const from = { number, line: firstLine, lines };
        // The reader stops at a game too long for it: the games after it go unread too.
        if (error) skipped.push(Where(from, 'it is too long to read, and the games after it are not read'));
        else {
            const read = GameOf(game, from);
            if (read.error) skipped.push(read.error);
            else games.push(read);
        }
        lines = [];
        firstLine = 0;
    }, emptyHeaders, MaxGameText);
    for (const line of String(text).split(/\r?\n/)) {
        ++lineNo;
        const found = parser.found;
        ended = false;
        parser.parse(`${line}\n`, { stream: true });
        if (!ended && (parser.found || found)) lines.push(line);
        if (!found && parser.found && !firstLine) firstLine = lineNo;
    }
    parser.parse('');
    return { games, skipped };
}

// "Game 3 (line 41): …"
function Where({ number, line }, reason, moveLine = line) {
    return `Game ${number} (line ${moveLine}): ${reason}`;
}

// The tree of a game chessops read, or { error }.
function GameOf(game, from) {
    const headers = game.headers;
    const setUp = headers.get('FEN');
    let tree;
    if (setUp !== undefined) {
        const read = ReadPosition(setUp);
        if (read.error) return { error: Where(from, `its starting position (FEN) is not valid: ${read.error}`) };
        tree = new GameTree(read.fen);
    } else {
        tree = new GameTree(StartFen);
    }
    tree.root.comments = game.comments ?? [];
    // The moves in the order they stand in the text, counted, so that a move that cannot be
    // played is found on its line.
    let order = 0;
    let bad = null;
    const add = (node, children) => {
        // The main line's next move stands first, then its variations, then the main line goes on.
        const added = [];
        for (const child of children) {
            ++order;
            const position = PositionOf(node.fen);
            const move = parseSan(position, child.data.san);
            if (!move) {
                bad = { san: child.data.san, order, ply: node.ply + 1 };
                return false;
            }
            const played = tree.add(node, makeUci(move));
            played.comments = child.data.comments ?? [];
            played.startingComments = child.data.startingComments ?? [];
            played.nags = child.data.nags ?? [];
            added.push([played, child]);
            if (added.length > 1 && !add(played, child.children)) return false;
        }
        return added.length === 0 || add(added[0][0], added[0][1].children);
    };
    if (!add(tree.root, game.moves.children)) {
        const label = `${PgnMoveLabel(bad.ply)} ${bad.san}`;
        return { error: Where(from, `the move ${label} is not legal there`, MoveLine(from, bad.order)) };
    }
    return { tree, headers, number: from.number, line: from.line };
}

// The line of the game's text that holds its n-th move, counted as PGN reads them: comments,
// tags and escapes read past.
function MoveLine({ lines, line }, n) {
    const san = /(?:[NBKRQ]?[a-h]?[1-8]?[-x]?[a-h][1-8](?:=?[nbrqkNBRQK])?|[O0o][-–—][O0o](?:[-–—][O0o])?)[+#]?/y;
    let inComment = false;
    let count = 0;
    for (let i = 0; i < lines.length; ++i) {
        const text = lines[i];
        if (!inComment && (/^\s*\[/.test(text) || text.startsWith('%'))) continue;
        for (let at = 0; at < text.length; ++at) {
            if (inComment) {
                if (text[at] === '}') inComment = false;
                continue;
            }
            if (text[at] === '{') inComment = true;
            else if (text[at] === ';') break;
            else if (/\s|[().]/.test(text[at - 1] ?? ' ')) {
                san.lastIndex = at;
                const match = san.exec(text);
                if (match && !/\d/.test(text[at + match[0].length] ?? '') && ++count === n) return line + i;
                if (match) at += match[0].length - 1;
            }
        }
    }
    return line;
}

// The evaluation, clock and shapes the comments after a move carry, as chessops reads them:
// { evaluation ({ pawns } or { mate }), clock (seconds), shapes ([{ color, from, to }]) }.
export function Commands(comments) {
    const found = { shapes: [] };
    for (const comment of comments) {
        const parsed = parseComment(comment);
        found.evaluation ??= parsed.evaluation;
        found.clock ??= parsed.clock;
        found.shapes.push(...parsed.shapes.filter(Boolean));
        if (parsed.text) (found.text ??= []).push(parsed.text);
    }
    return found;
}

// The node's comments with its shapes replaced: the drawing's commands go in the first comment,
// whose own text and other commands stay.
export function WithShapes(comments, shapes) {
    const [first = '', ...rest] = comments;
    const parsed = parseComment(first);
    // A comment of nothing but commands starts with them, not with its empty text's blank.
    const written = makeComment({ ...parsed, text: parsed.text || undefined, shapes });
    const others = rest.map((comment) => makeComment({ ...parseComment(comment), shapes: [] })).filter(Boolean);
    return [written, ...others].filter(Boolean);
}

// The game as PGN text: the tree's moves with their comments and NAGs, the headers in the order
// they have (the seven every game has first), and the position's FEN where it is not the usual
// start. annotate(node), when given, adds to a move: { nags: [...], comment: 'text' }.
export function WritePgn(tree, headers, { annotate = () => null } = {}) {
    const tags = new Map();
    for (const name of SevenTagRoster) tags.set(name, headers.get(name) ?? (name === 'Date' ? '????.??.??' : name === 'Result' ? '*' : '?'));
    for (const [name, value] of headers) if (!tags.has(name)) tags.set(name, value);
    // The FEN as read stays (a move number 0 and all) unless it is of another position.
    if (tree.startFen !== StartFen) {
        if (ReadPosition(tags.get('FEN') ?? '').fen !== tree.startFen) tags.set('FEN', tree.startFen);
        if (!tags.has('SetUp')) tags.set('SetUp', '1');
    }
    const escape = (value) => String(value).replace(/[\\"]/g, '\\$&');
    const head = [...tags].map(([name, value]) => `[${name} "${escape(value)}"]\n`).join('');
    const tokens = tree.root.comments.map(CommentToken);
    WriteLine(tree.root, tokens, annotate);
    tokens.push(tags.get('Result'));
    return `${head}\n${Wrap(tokens)}\n`;
}

// PGN's comment, its closing brace, which it cannot hold, left out.
const CommentToken = (text) => `{ ${text.replaceAll('}', '')} }`;

// The moves after the node: each main move, then its variations in brackets, then on. A move
// gets its number where White moves and wherever something came between it and the move
// before (a comment, a NAG, a variation).
function WriteLine(node, tokens, annotate) {
    let numbered = true;
    for (let at = node; at.children.length; at = at.children[0]) {
        const [main, ...variations] = at.children;
        numbered = WriteMove(main, tokens, numbered, annotate);
        for (const variation of variations) {
            const first = tokens.length;
            WriteMove(variation, tokens, true, annotate);
            WriteLine(variation, tokens, annotate);
            tokens[first] = `(${tokens[first]}`;
            tokens[tokens.length - 1] += ')';
            numbered = true;
        }
    }
}

// Writes the move; true if the next one needs its number.
function WriteMove(node, tokens, numbered, annotate) {
    const extra = annotate(node);
    const nags = [...node.nags, ...(extra?.nags ?? [])];
    const mark = nags.find((nag) => NagMarks[nag]);
    const comments = extra?.comment ? [extra.comment, ...node.comments] : node.comments;
    tokens.push(...node.startingComments.map(CommentToken));
    const white = node.ply % 2 === 1;
    // A move and its number stay on one line.
    const label = white || numbered || node.startingComments.length ? `${PgnMoveLabel(node.ply)} ` : '';
    tokens.push(label + node.san + (mark ? NagMarks[mark] : ''));
    tokens.push(...nags.filter((nag) => nag !== mark).map((nag) => `$${nag}`));
    if (comments.length) tokens.push(CommentToken(comments.join(' ')));
    return comments.length > 0 || nags.length > (mark ? 1 : 0);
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

// "0.35", "-1.20", "#3", "#-2": pawns or moves to mate, from White's side, as PGN's [%eval].
export function EvalText(evaluation) {
    if (evaluation.mate !== undefined) return `#${evaluation.mate}`;
    return (evaluation.cp / 100).toFixed(2);
}
