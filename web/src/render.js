// web/src/render.js: the one writer of the page: after each change of the state it brings the
// board, the move list, the panels and the buttons in line with it. A part is redrawn only when
// what it shows changed, so that the engine's many lines a second redraw only their own text.
import { EditorFen } from './editor.js';
import { ScoreText } from './eval-bar.js';
import { Commands } from './pgn.js';
import { ReviewClasses } from './review-panel.js';
import { CheckedKing, MoveLabel, MoveOfUci, PlyOf, Turn } from './rules.js';
import { ShapesKey } from './shapes.js';
import { Shown } from './state.js';
import { PlayMoveSound } from './sounds.js';
import { ClockText } from './clock.js';
import { SideName } from './play.js';
import { StoredEvaluation, StoredEvaluations } from './stored-evals.js';

// The page's further parts render from the state too: each hook is called after the page's own
// render with (state, shown node).
export const RenderHooks = [];

const $ = (id) => document.getElementById(id);

// Writes the element's text where it changed, so that what watches the page sees real changes.
function Text(id, text) {
    const element = $(id);
    if (element.textContent !== text) element.textContent = text;
}

export class Renderer {
    // views: { board: BoardView, evalBar: EvalBar, moveTree: MoveTreeView, review, pgn }
    constructor(views) {
        this.views = views;
        this.last = {};
        this.lastShown = null;
        this.boardShown = Promise.resolve();
    }

    // Writes the part when its key differs from the one it was last written with.
    part(name, key, write) {
        if (this.last[name] === key) return;
        this.last[name] = key;
        write();
    }

    render(state) {
        const game = state.game;
        const tree = game.tree;
        const shown = Shown(state);
        const analysis = state.analysis;
        const analysed = analysis.node === shown.id;
        // The review's moves are classified only for a part that redraws with them.
        let classes;
        const Classes = () => (classes ??= ReviewClasses(state.review));
        const mainLine = tree.line(tree.root);
        const inGame = state.mode === 'game';

        // The board: the pieces slide for one move forward or back; a jump, or a new position,
        // shows at once, so that quick changes never leave the board playing old moves.
        // While the editor is open the board is its own, pieces and all.
        const board = this.views.board;
        const input = InputSide(state, shown);
        const bestMove = analysed ? analysis.pv[0] ?? '' : '';
        const editor = state.features.editor;
        const shapes = Commands(shown.comments).shapes;
        this.part('board', [tree.serial, shown.id, shown.fen, input, ShapesKey(shapes), editor && EditorFen(editor)].join(), () => {
            if (editor) {
                this.lastShown = null;
                this.boardShown = board.show({ fen: EditorFen(editor), animate: false, editing: true });
                return;
            }
            const last = this.lastShown;
            const step = last && (last.parent === shown || shown.parent === last);
            this.lastShown = shown;
            this.boardShown = board.show({
                fen: shown.fen,
                animate: Boolean(step),
                lastMove: shown.parent ? { from: shown.uci.slice(0, 2), to: shown.uci.slice(2, 4) } : null,
                check: CheckedKing(shown.fen),
                bestMove,
                shapes,
                input,
            });
        });
        this.part('best move', [tree.serial, shown.id, bestMove].join(), () => board.showBestMove(bestMove));
        this.part('orientation', state.settings.orientation, () => {
            board.setOrientation(state.settings.orientation);
            this.views.evalBar.setOrientation(state.settings.orientation);
        });
        this.part('sound', `${tree.serial} ${game.played}`, () => {
            const node = tree.node(game.played);
            if (node && state.settings.sounds) PlayMoveSound(node);
        });

        // The move list
        const reviewProgress = state.review ? `${state.review.evaluations.length} ${state.review.done}` : '';
        this.part('moves', [tree.serial, game.changes, shown.id, reviewProgress].join(), () => {
            const classes = Classes();
            const marks = (node) => {
                const index = mainLine.indexOf(node);
                if (index < 1 || !classes) return null;
                const move = state.review.done ? classes.moves[index - 1] : null;
                return { mark: move?.mark, kind: move?.kind, score: state.review.evaluations[index] };
            };
            this.views.moveTree.render(tree, shown.id, marks);
            $('moves').dataset.uci = tree.moves(tree.line(shown).at(-1)).join(' ');
            $('moves').dataset.fen = shown.fen;
        });
        const editable = !inGame && Boolean(shown.parent);
        $('promote').disabled = $('main-line').disabled = !editable || tree.onMainLine(shown);
        $('delete-move').disabled = !editable;

        // The FEN field, unless a person is typing in it
        if (document.activeElement !== $('fen')) $('fen').value = shown.fen;
        if (state.fenInvalid) $('fen').setAttribute('aria-invalid', 'true');
        else $('fen').removeAttribute('aria-invalid');

        // The analysis: what was said of another position is no longer true here.
        const info = analysed ? analysis.info : null;
        const several = Number(state.settings.lines) > 1;
        this.part('analysis', [analysed, analysis.node, JSON.stringify(info), analysis.pv.join(' '), analysis.status, analysis.bestMove, several].join('|'), () => {
            $('analysis').dataset.fen = analysed ? shown.fen : '';
            Text('depth', info?.depth !== undefined ? `${info.depth}/${info.seldepth ?? info.depth}` : '–');
            Text('nodes', info?.nodes !== undefined ? info.nodes.toLocaleString('en') : '–');
            Text('nps', info?.nps !== undefined ? `${(info.nps / 1000).toFixed(0)} kN/s` : '–');
            Text('score', info?.score ? ScoreText(info.score) : '–');
            if (analysed && analysis.pv.length) {
                $('pv').replaceChildren(PvSteps(shown.fen, analysis.pv));
                $('pv').dataset.uci = analysis.pv.join(' ');
            } else {
                Text('pv', '–');
                delete $('pv').dataset.uci;
            }
            // Several lines, each its score, depth and moves, in place of the one line.
            $('pv').hidden = several;
            $('lines-list').hidden = !several;
            $('lines-list').replaceChildren(...(analysed && several ? analysis.lines : []).map((line, i) => {
                const item = document.createElement('li');
                item.dataset.uci = line.pv.join(' ');
                item.dataset.depth = line.depth;
                const score = item.appendChild(document.createElement('span'));
                score.className = 'line-score';
                score.textContent = line.score ? ScoreText(line.score) : '–';
                const depth = item.appendChild(document.createElement('span'));
                depth.className = 'line-depth';
                depth.textContent = `depth ${line.depth}`;
                item.append(PvSteps(shown.fen, line.pv, i));
                return item;
            }));
            Text('analysis-status', analysed ? analysis.status : '');
            if (analysed && analysis.bestMove) $('analysis-status').dataset.bestmove = analysis.bestMove;
            else delete $('analysis-status').dataset.bestmove;
        });
        const index = mainLine.indexOf(shown);
        const bar = BarScore(analysed && analysis, index >= 0 ? state.review?.evaluations[index] : null, shown);
        this.part('bar', JSON.stringify(bar), () => this.views.evalBar.show(bar));

        // Moving through the game
        $('go-start').disabled = $('go-back').disabled = !shown.parent;
        $('go-end').disabled = $('go-forward').disabled = shown.children.length === 0;

        // Play, and what the engine is doing
        const ready = state.engine.ready;
        const busy = state.mode === 'review';
        $('stop').disabled = !(state.mode === 'analysis' && analysis.searching && !analysis.stopping);
        $('resign').disabled = !inGame;
        $('take-back').disabled = !inGame || tree.path(tree.node(state.play.at)).length <= tree.path(tree.node(state.play.from) ?? tree.root).length;
        $('play-from-here').disabled = !ready || inGame || busy;
        $('new-game').disabled = $('analyse').disabled = !ready || busy;
        // "Your move" stands once the board shows the position to move in, and takes input.
        const status = state.play.status;
        this.part('status', status, () => {
            if (status !== 'Your move') Text('game-status', status);
            else this.boardShown.then(() => {
                if (this.last.status === status) Text('game-status', status);
            });
        });
        const clock = state.play.clock;
        $('clocks').hidden = !clock;
        if (clock) {
            for (const side of ['w', 'b']) {
                const element = $(side === 'w' ? 'clock-white' : 'clock-black');
                element.textContent = `${SideName(side)} ${ClockText(clock.timeLeft(side))}`;
                element.classList.toggle('running', clock.side === side);
            }
        }
        if (inGame) document.body.dataset.game = 'on';
        else if (game.result) document.body.dataset.game = 'over';
        else delete document.body.dataset.game;

        // The settings' own marks on the page
        $('per-move').hidden = state.settings['time-kind'] === 'clock';
        $('clock-settings').hidden = state.settings['time-kind'] !== 'clock';
        document.documentElement.dataset.scheme = state.settings.scheme;

        // Messages and questions
        Text('message', state.message);
        $('message').hidden = state.message === '';
        $('ask').hidden = !state.ask;
        Text('ask-text', state.ask?.question ?? '');

        // The engine
        $('engine-status').textContent = state.engine.failed
            ? `The engine did not start: ${state.engine.failed}`
            : ready ? `${state.engine.name} is ready` : 'Loading the engine…';
        document.body.dataset.engine = ready ? 'ready' : state.engine.failed ? 'failed' : 'loading';
        Text('engine-log', state.engine.log.join('\n'));

        this.views.pgn.render(state);
        const canStart = ready && !state.review?.running && tree.root.children.length > 0;
        // The evaluations the comments give change only with the tree.
        this.part('review', [reviewProgress, state.review?.status, state.review?.outcome, index, canStart, tree.serial, game.changes].join('|'), () => {
            this.views.review.render({ review: state.review, classes: Classes(), line: mainLine, shown: index, canStart, stored: StoredEvaluations(mainLine) });
        });
        for (const hook of RenderHooks) hook(state, shown);
    }
}

// What the bar shows of the position: the analysis's result or score, else the review's
// evaluation, else the one its PGN gave.
function BarScore(analysis, reviewed, shown) {
    if (analysis?.result) return { result: analysis.result };
    if (analysis?.info?.score) return analysis.info.score;
    if (reviewed?.winner) return { result: reviewed.winner === 'w' ? '1-0' : '0-1' };
    return reviewed ?? StoredEvaluation(shown.comments);
}

// Who may move on the board: the person in a game, at its last position on their turn; in an
// analysis or at rest, the side to move of any position that has a move.
function InputSide(state, shown) {
    if (!state.engine.ready || state.game.tree.end(shown)?.verdict) return null;
    if (state.mode === 'game') return state.play.at === shown.id && Turn(shown.fen) === state.play.person ? state.play.person : null;
    return Turn(shown.fen);
}

// A line of the engine as numbered moves in standard notation, each a button that plays the
// line up to it (data-line: which of several lines); it stops at a move it cannot play.
function PvSteps(fen, pv, lineIndex) {
    const line = document.createDocumentFragment();
    let at = fen;
    let ply = PlyOf(fen);
    for (const [i, uci] of pv.entries()) {
        const move = MoveOfUci(at, uci);
        if (!move) break;
        ++ply;
        // A move number stays on the line of its move.
        const step = document.createElement('span');
        step.className = 'pv-step';
        if (ply % 2 === 1 || i === 0) step.append(`${MoveLabel(ply)} `);
        const button = step.appendChild(document.createElement('button'));
        button.type = 'button';
        button.className = 'pv-move';
        button.dataset.ply = i;
        if (lineIndex !== undefined) button.dataset.line = lineIndex;
        button.textContent = move.san;
        line.append(step, ' ');
        at = move.fen;
    }
    return line;
}
