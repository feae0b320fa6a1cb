// web/src/transition.js: every change of the page's state, one action at a time. It alone writes
// the state (the mode above all), so that each change leaves the parts agreeing: the shown node,
// what the page is doing, the engine's lines, the game against Kelvara and its result.
import { AnalysisInfo, AnalysisLines, AnalysisStopped, StartAnalysis } from './analysis.js';
import { Clock } from './clock.js';
import { EditorFen, EditorOf, EmptyPlacement, PlacePiece, WithCastling, WithEnPassant, WithTurn } from './editor.js';
import { Commands, ReadPgnFile, WithShapes } from './pgn.js';
import { ClockSettings, GameHeaders, GameLimits, PersonSide, SideName } from './play.js';
import { ReadPosition, StartFen, Turn } from './rules.js';
import { SaveSettings } from './settings.js';
import { SameShapes } from './shapes.js';
import { ReadLink } from './share-link.js';
import { NewAnalysis, NewGameState, Shown } from './state.js';
import { GameTree } from './tree.js';

// The lines of the engine's output the page keeps for its log.
const LogLines = 12;

// Changes the state by the action. dispatch(action) is for what reports later (the clock).
export function Transition(state, action, dispatch) {
    const game = state.game;
    const tree = game.tree;
    switch (action.type) {
        // The engine
        case 'engine-ready':
            Object.assign(state.engine, { ready: true, name: action.name });
            if (state.features.link !== null) OpenLink(state, { type: 'link', hash: state.features.link });
            return;
        case 'engine-failed':
            state.engine.failed = action.message;
            return;
        case 'engine-line':
            state.engine.log = [...state.engine.log, action.line].slice(-LogLines);
            return;
        case 'engine-error':
            state.message = `Engine: ${action.message}`;
            if (state.mode === 'game') EndGame(state, `The engine failed: ${action.message}`, '*');
            else if (state.mode !== 'idle') SetMode(state, 'idle');
            return;

        // Moving through the tree
        case 'go':
            if (tree.node(action.node)) Show(state, tree.node(action.node));
            return;
        case 'go-main': {
            const node = tree.line(tree.root)[action.index];
            if (node) Show(state, node);
            return;
        }
        case 'key': {
            const target = KeyTarget(tree, Shown(state), action.key);
            if (target) Show(state, target);
            return;
        }
        case 'promote':
        case 'main-line':
        case 'delete':
            EditTree(state, action);
            return;

        // Moves
        case 'board-move':
            BoardMove(state, action.uci);
            return;
        case 'pv-play': {
            const analysis = state.analysis;
            if (state.mode === 'game' || !tree.node(analysis.node)) return;
            // The principal variation, or the line of an analysis of several.
            const pv = action.line === undefined ? analysis.pv : analysis.lines[action.line]?.pv ?? [];
            let node = tree.node(analysis.node);
            for (const uci of pv.slice(0, action.plies)) node = Play(state, node, uci) ?? node;
            Show(state, node);
            return;
        }

        // A position typed as FEN
        case 'fen': {
            if (!state.engine.ready) return;
            const read = ReadPosition(action.text);
            if (read.error) {
                state.message = `Not a valid FEN: ${read.error}. Still on ${Shown(state).fen}`;
                state.fenInvalid = true;
                return;
            }
            state.fenInvalid = false;
            state.message = '';
            if (Ask(state, action, 'End the game against Kelvara to analyse?')) return;
            // The position typed last is the one wanted: one still waiting for the engine is not.
            state.check = null;
            if (read.fen === Shown(state).fen) Transition(state, { type: 'analyse' }, dispatch);
            else state.check = { id: ++state.checks, fen: read.fen, then: { type: 'set-up', fen: read.fen } };
            return;
        }
        case 'position-accepted': {
            const then = state.check?.id === action.id ? state.check.then : null;
            state.check = null;
            if (then) Transition(state, then, dispatch);
            return;
        }
        case 'position-refused':
            if (state.check?.id !== action.id) return;
            if (state.check.then.type === 'pgn-show') {
                state.pgnStatus = `The engine refused the game's starting position (${action.reason}): the page keeps its game`;
            } else if (state.check.then.type === 'editor-set-up') {
                if (state.features.editor) state.features.editor.status = `The engine refused the position: ${action.reason}`;
            } else if (state.check.then.type === 'link-show') {
                state.message = `The link was not opened: the engine refused its position (${action.reason})`;
                state.features.link = null;
            } else {
                state.message = `The engine refused the position: ${action.reason}. Still on ${Shown(state).fen}`;
                state.fenInvalid = true;
            }
            state.check = null;
            return;
        case 'set-up':
            LeaveGame(state, 'Game left for the analysis');
            LoadGame(state, NewGameState(new GameTree(action.fen)));
            Analyse(state);
            return;

        // Analysis
        case 'analyse':
            LeaveGame(state, 'Game left for the analysis');
            if (state.mode === 'review') return;
            Analyse(state);
            return;
        case 'stop':
            if (state.mode === 'analysis' && state.analysis.searching) {
                state.analysis.stopping = true;
                state.analysis.stoppedAt = action.at;
            }
            return;
        case 'analysis-info':
            if (Analysing(state, action.node)) AnalysisInfo(state.analysis, tree.node(action.node).fen, action.info);
            return;
        case 'analysis-lines':
            if (Analysing(state, action.node)) AnalysisLines(state.analysis, tree.node(action.node).fen, action.lines, action.depth);
            return;
        case 'analysis-stopped':
            if (!Analysing(state, action.node)) return;
            AnalysisStopped(state, tree.node(action.node), action.result, action.at);
            SetMode(state, 'idle');
            return;
        case 'analysis-failed':
            if (!Analysing(state, action.node)) return;
            state.message = `Engine: ${action.message}`;
            state.analysis = NewAnalysis(null);
            SetMode(state, 'idle');
            return;

        // The game against Kelvara
        case 'new-game':
            NewGame(state, action.fromShown, dispatch);
            return;
        case 'engine-move': {
            if (state.mode !== 'game' || state.play.at !== action.node) return;
            const before = tree.node(action.node);
            const node = action.uci && Play(state, before, action.uci);
            if (!node) {
                EndGame(state, `Kelvara answered ${action.uci}, which is no legal move here`, '*');
                return;
            }
            GameMoved(state, before, node);
            return;
        }
        case 'take-back':
            TakeBack(state);
            return;
        case 'resign': {
            if (state.mode !== 'game') return;
            const side = state.play.person;
            Lost(state, side, (other) => `${SideName(side)} resigned — ${SideName(other)} wins`);
            return;
        }
        case 'flag':
            if (state.mode !== 'game') return;
            Lost(state, action.side, (other) => `${SideName(other)} wins on time`);
            return;
        case 'redraw':
            return;

        // PGN
        case 'pgn-read':
            ReadFile(state, action.text, action.from);
            return;
        case 'pgn-pick':
            PickGame(state, action);
            return;
        case 'pgn-show':
            ShowGame(state, action.index);
            return;
        case 'pgn-status':
            state.pgnStatus = action.text;
            return;

        // Review
        case 'review-start': {
            if (tree.root.children.length === 0 || state.review?.running) return;
            if (Ask(state, action, 'End the game against Kelvara to review it?')) return;
            LeaveGame(state, 'Game left for the review');
            const moves = tree.moves(tree.line(tree.root).at(-1));
            state.review = {
                key: ReviewKey(state), startFen: tree.startFen, moves, count: moves.length + 1,
                limits: action.limits, text: action.text, evaluations: [], bestMoves: [],
                running: true, done: false, outcome: '', status: `Reviewing at ${action.text} a position…`,
                startedAt: action.at,
            };
            state.analysis = NewAnalysis(null);
            SetMode(state, 'review');
            return;
        }
        case 'review-progress':
            if (state.review?.running && state.review.key === action.key) {
                state.review.evaluations = [...state.review.evaluations, action.evaluation];
                state.review.bestMoves = [...state.review.bestMoves, action.bestMove];
            }
            return;
        case 'review-cancel':
            if (state.review?.running) state.review.cancelled = true;
            return;
        case 'review-end': {
            const review = state.review;
            if (!review?.running || review.key !== action.key) return;
            review.running = false;
            review.done = true;
            const seconds = ((action.at - review.startedAt) / 1000).toFixed(1);
            if (action.error) {
                review.outcome = 'failed';
                review.status = `The review stopped: ${action.error}`;
            } else if (review.evaluations.length === review.count) {
                review.outcome = 'done';
                review.status = `Reviewed ${review.count} positions at ${review.text} each in ${seconds} s`;
            } else {
                review.outcome = 'cancelled';
                review.status = `Cancelled after ${review.evaluations.length} of ${review.count} positions`;
            }
            if (state.mode === 'review') SetMode(state, 'idle');
            return;
        }

        // Questions, settings
        case 'answer': {
            const ask = state.ask;
            state.ask = null;
            if (ask && action.yes) Transition(state, { ...ask.action, confirmed: true }, dispatch);
            return;
        }
        case 'setting':
            state.settings[action.key] = action.value;
            SaveSettings(state.settings);
            // An analysis of another number of lines starts again.
            if (action.key === 'lines' && state.mode === 'analysis') StartAnalysis(state, Shown(state));
            return;
        case 'flip':
            state.settings.orientation = state.settings.orientation === 'w' ? 'b' : 'w';
            SaveSettings(state.settings);
            return;
        case 'message':
            state.message = action.text;
            return;

        // The study board's parts: the openings' table, the drawing, the editor, the link
        case 'openings-loaded':
            state.features.openings = { table: action.table, failed: '' };
            return;
        case 'openings-failed':
            state.features.openings.failed = action.message;
            return;
        case 'draw': {
            const node = tree.node(action.node);
            if (!node || SameShapes(Commands(node.comments).shapes, action.shapes)) return;
            node.comments = WithShapes(node.comments, action.shapes);
            ++game.changes;
            return;
        }
        case 'editor-open':
        case 'editor-tool':
        case 'editor-square':
        case 'editor-turn':
        case 'editor-castling':
        case 'editor-ep':
        case 'editor-empty':
        case 'editor-start':
        case 'editor-cancel':
        case 'editor-done':
            Edit(state, action);
            return;
        case 'editor-set-up': {
            // The engine took it; the rules of the page must too, to play from it.
            const read = ReadPosition(action.fen);
            if (read.error) {
                if (state.features.editor) state.features.editor.status = `Not a position to play from: ${read.error}`;
                return;
            }
            state.features.editor = null;
            Transition(state, { type: 'set-up', fen: read.fen }, dispatch);
            return;
        }
        case 'link':
            // The address the page opened at waits for the engine.
            if (state.engine.ready) OpenLink(state, action);
            else state.features.link = action.hash;
            return;
        case 'link-show': {
            state.features.link = null;
            LeaveGame(state, 'Game left for the link');
            const { fen, moves, shown } = action.link;
            const linked = new GameTree(fen);
            const nodes = [linked.root];
            for (const uci of moves) nodes.push(linked.play(nodes.at(-1), uci));
            const opened = NewGameState(linked);
            opened.shown = nodes[shown].id;
            LoadGame(state, opened);
            return;
        }
        default:
            throw new Error(`no such action: ${action.type}`);
    }
}

// The changes of the editor's position, each giving the editor as it becomes.
const Edits = {
    'editor-tool': (editor, { piece }) => ({ ...editor, tool: piece }),
    // Before a piece or Clear is chosen, a click on the board changes nothing.
    'editor-square': (editor, { square }) => (editor.tool === null ? editor : PlacePiece(editor, square, editor.tool || null)),
    'editor-turn': (editor, { turn }) => WithTurn(editor, turn),
    'editor-castling': (editor, { right, on }) => WithCastling(editor, right, on),
    'editor-ep': (editor, { square }) => WithEnPassant(editor, square),
    'editor-empty': (editor) => ({ ...editor, placement: EmptyPlacement, castling: '', ep: '-' }),
    'editor-start': (editor) => ({ ...EditorOf(StartFen), tool: editor.tool }),
};

// The board editor. It opens on the shown position when the engine is free to check the
// position it ends with, and the analysis stops meanwhile: the board is the editor's. What the
// engine said of the last position asked goes with the next change.
function Edit(state, action) {
    const features = state.features;
    const editor = features.editor;
    if (action.type === 'editor-open') {
        if (!state.engine.ready || editor || state.mode === 'game' || state.mode === 'review') return;
        features.editor = { ...EditorOf(Shown(state).fen), tool: null, status: '' };
        if (state.mode === 'analysis') {
            state.analysis = NewAnalysis(null);
            SetMode(state, 'idle');
        }
    } else if (!editor) {
        return;
    } else if (action.type === 'editor-cancel') {
        features.editor = null;
    } else if (action.type === 'editor-done') {
        const fen = EditorFen(editor);
        state.check = { id: ++state.checks, fen, then: { type: 'editor-set-up', fen } };
    } else {
        features.editor = { ...Edits[action.type](editor, action), status: '' };
    }
}

// A link opened, or a step back or forward through the links shown: a line the tree has already
// is shown in it, so that nothing of the game is lost; another becomes the page's game once the
// engine has taken its position. The address without a link is the start position's.
function OpenLink(state, action) {
    const link = ReadLink(action.hash) ?? { fen: StartFen, moves: [], shown: 0 };
    if (link.error) {
        state.message = `The link was not opened: ${link.error}`;
        state.features.link = null;
        return;
    }
    const tree = state.game.tree;
    if (tree.startFen === link.fen) {
        const nodes = [tree.root];
        for (const uci of link.moves) nodes.push(nodes.at(-1)?.children.find((child) => child.uci === uci));
        if (nodes.at(-1)) {
            state.features.link = null;
            Show(state, nodes[link.shown]);
            return;
        }
    }
    if (Ask(state, action, 'End the game against Kelvara to open the link?')) return;
    state.features.link = action.hash;
    state.check = { id: ++state.checks, fen: link.fen, then: { type: 'link-show', link } };
}

// The one place the mode changes.
function SetMode(state, mode) {
    state.mode = mode;
}

// The analysis of the shown position starts.
function Analyse(state) {
    StartAnalysis(state, Shown(state));
    SetMode(state, 'analysis');
}

// Whether the page analyses the node: what the engine says of another is of an analysis gone.
function Analysing(state, id) {
    return state.mode === 'analysis' && state.analysis.node === id;
}

// Shows the node; an analysis follows the shown position.
function Show(state, node) {
    state.game.shown = node.id;
    if (state.mode === 'analysis') StartAnalysis(state, node);
}

// Puts the question first where the action would end a game in play; true if it did.
function Ask(state, action, question) {
    if (state.mode !== 'game' || action.confirmed) return false;
    state.ask = { question, action };
    return true;
}

// The node the key leads to from the node: along its line (Left, Right, Home, End) or to the
// variation beside it (Up, Down).
function KeyTarget(tree, node, key) {
    switch (key) {
        case 'ArrowLeft': return node.parent;
        case 'ArrowRight': return node.children[0];
        case 'Home': return tree.root;
        case 'End': return tree.line(node).at(-1);
        case 'ArrowUp':
        case 'ArrowDown': {
            const siblings = node.parent?.children ?? [];
            return siblings[siblings.indexOf(node) + (key === 'ArrowUp' ? -1 : 1)];
        }
        default: return undefined;
    }
}

// Plays the move after the node: an existing child, or a new variation. The main line changing
// ends what was said of the game as it was: its result, its review.
function Play(state, node, uci) {
    const tree = state.game.tree;
    const known = node.children.some((child) => child.uci === uci);
    const child = tree.play(node, uci);
    if (child && !known) {
        state.game.played = child.id;
        MovesChanged(state, tree.onMainLine(child));
    }
    return child;
}

// A result (a game's end, or a loaded game's Result tag) is of the main line as it was: once
// the main line is another, the game has no result, and its end's status and clocks go.
function MovesChanged(state, mainLine) {
    const game = state.game;
    ++game.changes;
    if (!mainLine) return;
    const key = ReviewKey(state);
    if (game.resultKey !== key && state.mode !== 'game') {
        game.result = null;
        game.resultKey = null;
        if (game.headers.has('Result')) game.headers.set('Result', '*');
        state.play.status = '';
        state.play.clock?.stop();
        state.play.clock = null;
    }
    if (state.review && state.review.key !== key) DropReview(state);
}

function DropReview(state) {
    if (state.review?.running) {
        state.review.cancelled = true;
        state.review.running = false;
        if (state.mode === 'review') SetMode(state, 'idle');
    }
    state.review = null;
}

const ReviewKey = (state) => state.game.tree.mainLineKey();

function EditTree(state, { type, node: id }) {
    const tree = state.game.tree;
    const node = tree.node(id);
    if (!node?.parent || state.mode === 'game') return;
    if (type === 'delete') {
        const shown = Shown(state);
        const parent = tree.remove(node);
        if (!tree.node(shown.id)) Show(state, parent);
    } else if (type === 'promote') {
        tree.promote(node);
    } else {
        tree.makeMainLine(node);
    }
    MovesChanged(state, true);
}

function BoardMove(state, uci) {
    const shown = Shown(state);
    if (state.mode === 'game') {
        if (state.play.at !== shown.id || Turn(shown.fen) !== state.play.person) return;
        const node = Play(state, shown, uci);
        if (node) GameMoved(state, shown, node);
        return;
    }
    const node = Play(state, shown, uci);
    if (node) Show(state, node);
}

// Game against Kelvara

function NewGame(state, fromShown, dispatch) {
    const settings = state.settings;
    if (state.mode === 'review') return;
    state.play.clock?.stop();
    if (!fromShown) LoadGame(state, NewGameState());
    const person = PersonSide(settings);
    state.game.headers = GameHeaders(settings, person);
    state.game.result = null;
    state.game.resultKey = null;
    state.analysis = NewAnalysis(null);
    state.message = '';
    const node = Shown(state);
    Object.assign(state.play, { person, from: node.id, at: node.id, limits: GameLimits(settings), status: '', clock: null });
    if (settings['time-kind'] === 'clock') {
        const { minutes, increment } = ClockSettings(settings);
        const startMs = minutes * 60000;
        const incrementMs = increment * 1000;
        state.play.clock = new Clock({ w: startMs, b: startMs, incrementMs }, {
            onFlag: (side) => dispatch({ type: 'flag', side }),
            onTick: () => dispatch({ type: 'redraw' }),
        });
        state.play.clock.start(Turn(node.fen));
    }
    settings.orientation = person;
    SaveSettings(settings);
    SetMode(state, 'game');
    GameTurn(state, node);
}

// After a move of the game: the clock passes to the other side, the node shown where the one
// before it was, and the game goes on from the node, or ends by the rules.
function GameMoved(state, before, node) {
    state.play.clock?.press();
    state.play.at = node.id;
    if (state.game.shown === before.id) state.game.shown = node.id;
    GameTurn(state, node);
}

function GameTurn(state, node) {
    const end = state.game.tree.end(node);
    if (end) {
        EndGame(state, end.text, end.result);
        return;
    }
    state.play.status = Turn(node.fen) === state.play.person ? 'Your move' : 'Kelvara is thinking…';
}

// Takes back the person's last move and the engine's reply to it; while the engine thinks,
// the person's move alone. The moves taken back leave the tree.
function TakeBack(state) {
    if (state.mode !== 'game') return;
    const tree = state.game.tree;
    const at = tree.node(state.play.at);
    const count = Turn(at.fen) === state.play.person ? 2 : 1;
    const line = tree.path(at);
    const from = line.findIndex((node) => node.id === state.play.from);
    if (line.length - 1 - from < count) return;
    const back = line[line.length - 1 - count];
    tree.remove(line[line.length - count]);
    MovesChanged(state, true);
    state.play.at = back.id;
    state.game.shown = back.id;
    if (state.play.clock) {
        state.play.clock.stop();
        state.play.clock.start(Turn(back.fen));
    }
    GameTurn(state, back);
}

// The game ends lost by the side; the text is of the other, the winner.
function Lost(state, side, text) {
    const other = side === 'w' ? 'b' : 'w';
    EndGame(state, text(other), side === 'w' ? '0-1' : '1-0');
}

function EndGame(state, text, result) {
    state.play.clock?.stop();
    state.game.result = { text, result };
    state.game.resultKey = ReviewKey(state);
    state.game.headers.set('Result', result);
    state.play.status = text;
    SetMode(state, 'idle');
}

// A game in play ends, as asked, for what comes instead.
function LeaveGame(state, text) {
    if (state.mode === 'game') EndGame(state, text, '*');
}

// The game becomes the page's: whatever ran on the old one stops.
function LoadGame(state, game) {
    DropReview(state);
    state.game = game;
    state.analysis = NewAnalysis(null);
    state.play.clock?.stop();
    state.play.clock = null;
    state.play.status = '';
    if (state.mode !== 'game') SetMode(state, 'idle');
}

// PGN

function ReadFile(state, text, from) {
    state.pgnStatus = '';
    if (String(text).trim() === '') {
        state.pgnStatus = 'There is no PGN to read';
        return;
    }
    const read = ReadPgnFile(text);
    if (read.games.length === 0) {
        state.pgnStatus = read.skipped.length ? `No game could be read: ${read.skipped.join('; ')}` : 'There is no game in the PGN';
        return;
    }
    state.pgnFile = { name: from, games: read.games, skipped: read.skipped, chosen: 0 };
    PickGame(state, { type: 'pgn-pick', index: 0 });
}

// A game of the file becomes the page's once the engine has taken its starting position; the
// action, { type: 'pgn-pick', index }, is asked again, confirmed, where it would end a game.
function PickGame(state, action) {
    const game = state.pgnFile?.games[action.index];
    if (!game) return;
    if (Ask(state, action, 'End the game against Kelvara to load this one?')) return;
    state.check = { id: ++state.checks, fen: game.tree.startFen, then: { type: 'pgn-show', index: action.index } };
}

function ShowGame(state, index) {
    const file = state.pgnFile;
    const read = file.games[index];
    LeaveGame(state, 'Game left for the loaded one');
    file.chosen = index;
    const game = NewGameState(read.tree, new Map(read.headers));
    game.shown = read.tree.line(read.tree.root).at(-1).id;
    LoadGame(state, game);
    game.resultKey = ReviewKey(state);
    const moves = read.tree.line(read.tree.root).length - 1;
    const which = file.games.length + file.skipped.length > 1 ? `game ${read.number} of ${file.name}` : file.name;
    const left = file.skipped.length ? `; left out: ${file.skipped.join('; ')}` : '';
    state.pgnStatus = `Loaded ${which}: ${read.headers.get('White') ?? '?'} – ${read.headers.get('Black') ?? '?'}, ${moves} ${moves === 1 ? 'move' : 'moves'}${left}`;
}
