// web/src/main.js: the page. It holds the one state record — the game shown, what the page is
// doing (a game against Kelvara, an analysis of the shown position, or nothing) and the search
// it wants the engine's lines of — wires the parts to it and renders them from it. The engine
// is the kelvara package, which runs it in a web worker.
import { PositionRefused, startEngine } from 'kelvara';
import { BoardView } from './board-view.js';
import { WhiteView } from './classify.js';
import { Clock, ClockText } from './clock.js';
import { EvalBar, ScoreText } from './eval-bar.js';
import { Game } from './game.js';
import { FillLevels, LevelLimits } from './levels.js';
import { MoveList } from './move-list.js';
import { KeepForOffline } from './offline.js';
import { MountPgnPanel } from './pgn-panel.js';
import { GameEnd, ReadFen, Verdict } from './position.js';
import { MountReviewPanel } from './review-panel.js';
import { BindSettings, LoadSettings, SaveSettings } from './settings.js';
import { PlayMoveSound, WakeSounds } from './sounds.js';

const $ = (id) => document.getElementById(id);
const Other = (side) => (side === 'w' ? 'b' : 'w');
const SideName = (side) => (side === 'w' ? 'White' : 'Black');

const state = {
    engine: null,
    game: new Game(),
    // 'idle', 'game' (against Kelvara) or 'analysis' (of the shown position, following it).
    mode: 'idle',
    person: 'w',
    // Where the game against Kelvara started in the move list: take-backs stop there.
    gameFrom: 0,
    clock: null,
    // The number of the search whose lines and answer the page wants; each new search counts
    // it up, so the lines of one replaced or dropped never reach the page.
    search: 0,
    searching: false,
    // While a review of the game runs, the engine is the review's.
    reviewing: false,
    // The analysed position: its index in the game, the principal variation and the best move.
    analysis: null,
    settings: LoadSettings(),
    stopClickedAt: 0,
    stopLatencies: [],
};
// For the page's tests and measurements.
window.kelvaraPage = state;

const board = new BoardView($('board'), {
    legalMoves: (square) => state.game.toChess(state.game.index).moves({ square, verbose: true }),
    onMove: BoardMove,
});
const evalBar = new EvalBar($('eval-bar'));
const moveList = new MoveList($('moves'), GoTo);

// Rendering

let renderedFen = '';

// Renders the page from the state. Resolves once the board shows the position.
function Render() {
    const game = state.game;
    const chess = game.toChess(game.index);
    const analysed = state.analysis?.index === game.index ? state.analysis : null;
    // The pieces slide for one move forward or back; a jump, or a new position, shows at once,
    // so that quick changes never leave the board playing old moves.
    const step = [game.lastMove()?.before, game.moves[game.index]?.after].includes(renderedFen);
    renderedFen = game.fen();
    const shown = board.show({
        fen: game.fen(),
        animate: step,
        lastMove: game.lastMove(),
        check: chess.inCheck() ? chess.findPiece({ type: 'k', color: chess.turn() })[0] : null,
        bestMove: analysed?.pv?.[0],
    });
    board.allowInput(InputSide(chess));
    moveList.render(game);
    $('moves').dataset.uci = game.moves.map((move) => move.uci).join(' ');
    if (document.activeElement !== $('fen')) $('fen').value = game.fen();
    if (!analysed) {
        // What was said of another position is no longer true here.
        evalBar.show(null);
        ClearInfo();
        $('analysis-status').textContent = '';
    }
    $('go-start').disabled = $('go-back').disabled = game.index === 0;
    $('go-end').disabled = $('go-forward').disabled = game.atEnd;
    RenderButtons();
    return shown;
}

function RenderButtons() {
    if (!state.engine) return;
    const inGame = state.mode === 'game';
    $('stop').disabled = !(state.mode === 'analysis' && state.searching);
    $('resign').disabled = !inGame;
    $('take-back').disabled = !inGame || state.game.length <= state.gameFrom;
    $('play-from-here').disabled = inGame;
    // A review has the engine while it runs.
    $('new-game').disabled = $('analyse').disabled = state.reviewing;
    if (state.reviewing) $('play-from-here').disabled = true;
}

// Who may move on the board: the person in a game, at its last position on their turn; in an
// analysis or at rest, the side to move of any position that has a move.
function InputSide(chess) {
    if (!state.engine || chess.isGameOver()) return null;
    if (state.mode === 'game') return state.game.atEnd && chess.turn() === state.person ? state.person : null;
    return chess.turn();
}

function ShowMessage(text) {
    $('message').textContent = text;
    $('message').hidden = text === '';
}

function SetOrientation(side) {
    state.settings.orientation = side;
    SaveSettings(state.settings);
    board.setOrientation(side);
    evalBar.setOrientation(side);
}

// Searches

// Starts a search of the position after `index` moves of the game, the moves given so that the
// engine knows the repetitions; onInfo and the answer reach the page while it is the one wanted.
function Search(index, limits, onInfo) {
    const id = ++state.search;
    const current = () => id === state.search;
    const position = {
        fen: state.game.startFen,
        moves: state.game.moves.slice(0, index).map((move) => move.uci),
    };
    const answer = state.engine.analyse(position, limits, (info) => {
        if (current()) onInfo(info);
    });
    return { current, answer };
}

// Drops the running search: its answer will not reach the page.
function DropSearch() {
    ++state.search;
    state.searching = false;
    state.engine.stop();
}

// Analysis

let analysisQueued = 0;

// Analyses the shown position, once the changes of the running task are done: holding a key
// down through the moves starts one search, not one a move.
function FollowShown() {
    clearTimeout(analysisQueued);
    analysisQueued = setTimeout(Analyse);
}

function Analyse() {
    clearTimeout(analysisQueued);
    const game = state.game;
    const chess = game.toChess(game.index);
    state.mode = 'analysis';
    state.analysis = { index: game.index, turn: chess.turn(), pv: [] };
    $('analysis').dataset.fen = game.fen();
    ClearInfo();
    const verdict = Verdict(chess);
    if (verdict) {
        // Nothing to search: the position is over, and says so.
        DropSearch();
        $('analysis-status').textContent = verdict;
        evalBar.show({ result: GameEnd(chess).result });
        Render();
        return;
    }
    $('analysis-status').textContent = 'Analysing…';
    evalBar.show(null);
    const search = Search(game.index, { infinite: true }, ShowInfo);
    state.searching = true;
    Render();
    search.answer.then((result) => {
        if (search.current()) AnalysisStopped(result);
    }, (error) => {
        if (search.current()) AnalysisFailed(error);
    });
}

function StopAnalysis() {
    if (state.mode !== 'analysis' || !state.searching) return;
    state.stopClickedAt = performance.now();
    state.engine.stop();
}

function AnalysisStopped(result) {
    const latency = performance.now() - state.stopClickedAt;
    state.stopLatencies.push(latency);
    state.mode = 'idle';
    state.searching = false;
    const move = result.bestMove ?? '0000';
    const san = state.game.toChess(state.analysis.index).moves({ verbose: true })
        .find((legal) => legal.lan === move)?.san;
    $('analysis-status').textContent = `Stopped after ${latency.toFixed(0)} ms; best move ${san ?? move}`;
    $('analysis-status').dataset.bestmove = move;
    RenderButtons();
}

function AnalysisFailed(error) {
    state.mode = 'idle';
    state.searching = false;
    $('analysis-status').textContent = '';
    ShowMessage(`Engine: ${error.message}`);
    RenderButtons();
}

function ClearInfo() {
    for (const id of ['depth', 'score', 'nodes', 'nps']) $(id).textContent = '–';
    $('pv').textContent = '–';
    delete $('pv').dataset.uci;
    delete $('analysis-status').dataset.bestmove;
}

function ShowInfo(info) {
    const analysis = state.analysis;
    if (info.depth !== undefined) $('depth').textContent = `${info.depth}/${info.seldepth ?? info.depth}`;
    if (info.nodes !== undefined) $('nodes').textContent = info.nodes.toLocaleString('en');
    if (info.nps !== undefined) $('nps').textContent = `${(info.nps / 1000).toFixed(0)} kN/s`;
    if (info.score) {
        // The engine scores from the side to move; the page from White's.
        const score = WhiteView(info.score, analysis.turn);
        $('score').textContent = ScoreText(score);
        evalBar.show(score);
    }
    if (info.pv?.length) {
        analysis.pv = info.pv;
        ShowPv(analysis);
        if (state.game.index === analysis.index) board.showBestMove(info.pv[0]);
    }
}

// The principal variation as numbered moves in standard notation, each a button that plays
// the line up to it; it stops at a move it cannot play.
function ShowPv(analysis) {
    const chess = state.game.toChess(analysis.index);
    const line = document.createDocumentFragment();
    analysis.pv.every((uci, ply) => {
        const label = `${chess.moveNumber()}${chess.turn() === 'w' ? '.' : '…'}`;
        let move;
        try {
            move = chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
        } catch {
            return false;
        }
        // A move number stays on the line of its move.
        const step = document.createElement('span');
        step.className = 'pv-step';
        if (move.color === 'w' || ply === 0) step.append(`${label} `);
        const button = step.appendChild(document.createElement('button'));
        button.type = 'button';
        button.className = 'pv-move';
        button.dataset.ply = ply;
        button.textContent = move.san;
        line.append(step, ' ');
        return true;
    });
    $('pv').replaceChildren(line);
    $('pv').dataset.uci = analysis.pv.join(' ');
}

function PlayPv(plies) {
    const analysis = state.analysis;
    if (!analysis || state.mode === 'game') return;
    const moves = analysis.pv.slice(0, plies);
    state.game.goTo(analysis.index);
    for (const uci of moves) state.game.play({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    ShownChanged();
}

// A FEN typed or pasted: a position the page takes only once the engine has taken it too, so
// that the board never shows a position the engine refused. Until then the page stays on its
// last good position, and the analysis of it goes on.
async function SetUpFen() {
    // Before the engine has started there is no one to take the position, and while a review
    // runs the engine is its.
    if (!state.engine || state.reviewing) return;
    const typed = $('fen').value;
    const read = ReadFen(typed);
    const last = state.game.fen();
    if (read.error) {
        ShowMessage(`Not a valid FEN: ${read.error}. Still on ${last}`);
        $('fen').setAttribute('aria-invalid', 'true');
        return;
    }
    $('fen').removeAttribute('aria-invalid');
    ShowMessage('');
    if (read.fen === last) {
        if (state.mode === 'game') EndGame('Game left for the analysis', '*');
        Analyse();
        return;
    }
    const wasAnalysing = state.mode === 'analysis' && state.searching;
    const id = ++state.search;
    state.engine.stop();
    try {
        await state.engine.analyse(read.fen, { depth: 1 });
    } catch (error) {
        if (id !== state.search) return;
        ShowMessage(error instanceof PositionRefused
            ? `The engine refused the position: ${error.message.replace(/^position ignored: /, '')}. Still on ${last}`
            : `Engine: ${error.message}`);
        $('fen').setAttribute('aria-invalid', 'true');
        state.searching = false;
        if (wasAnalysing) Analyse();
        return;
    }
    if (id !== state.search) return;
    if (state.mode === 'game') EndGame('Game left for the analysis', '*');
    state.game.reset(read.fen);
    // The field takes the position's FEN unless a person typed on meanwhile.
    if ($('fen').value === typed) $('fen').value = state.game.fen();
    Analyse();
}

// Moving through the game

function GoTo(index) {
    if (state.game.goTo(index)) ShownChanged();
}

function ShownChanged() {
    if (state.mode === 'analysis') FollowShown();
    Render();
}

function NavigationKey(event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    // Keys in a field, and the board's own keyboard input, stay theirs.
    if (event.target.closest('input, select, textarea, #board')) return;
    const game = state.game;
    const target = { ArrowLeft: game.index - 1, ArrowRight: game.index + 1, Home: 0, End: game.length }[event.key];
    if (target === undefined) return;
    event.preventDefault();
    GoTo(target);
}

// A move made on the board; true if it was taken. What follows from it waits until the
// board's input that made it is done, since it changes the board and its input again.
function BoardMove(input) {
    const game = state.game;
    const inGame = state.mode === 'game';
    if (inGame && (!game.atEnd || game.toChess().turn() !== state.person)) return false;
    const move = game.play(input);
    if (!move) return false;
    if (inGame) state.clock?.press();
    MoveMade(move);
    setTimeout(inGame ? NextTurn : ShownChanged);
    return true;
}

function MoveMade(move) {
    if (state.settings.sounds) PlayMoveSound(move);
}

// Game against Kelvara

function NewGame(fromShown) {
    DropSearch();
    state.clock?.stop();
    clearTimeout(analysisQueued);
    const game = state.game;
    if (fromShown) game.takeBack(game.length - game.index);
    else game.reset();
    const settings = state.settings;
    state.person = settings.side === 'random' ? (Math.random() < 0.5 ? 'w' : 'b') : settings.side;
    state.mode = 'game';
    state.gameFrom = game.length;
    state.analysis = null;
    const clock = settings['time-kind'] === 'clock';
    const minutes = Math.max(0, Number(settings['clock-minutes']) || 0);
    const increment = Math.max(0, Number(settings.increment) || 0);
    game.headers = {
        Event: 'Game against Kelvara',
        Date: new Date().toISOString().slice(0, 10).replaceAll('-', '.'),
        White: state.person === 'w' ? 'Player' : 'Kelvara',
        Black: state.person === 'b' ? 'Player' : 'Kelvara',
        Result: '*',
        TimeControl: clock ? `${Math.round(minutes * 60)}+${increment}` : `1/${settings['move-seconds']}`,
    };
    state.clock = null;
    if (clock) {
        const startMs = minutes * 60000;
        state.clock = new Clock({ w: startMs, b: startMs, incrementMs: increment * 1000 }, {
            onFlag: (side) => EndGame(`${SideName(Other(side))} wins on time`, side === 'w' ? '0-1' : '1-0'),
            onTick: ShowClocks,
        });
        state.clock.start(game.toChess().turn());
    }
    $('clocks').hidden = !clock;
    $('analysis-status').textContent = '';
    ClearInfo();
    ShowMessage('');
    document.body.dataset.game = 'on';
    // On a narrow screen the button lies below the board: the game is played on the board.
    $('board-area').scrollIntoView({ block: 'nearest' });
    SetOrientation(state.person);
    NextTurn();
}

function NextTurn() {
    const shown = Render();
    const game = state.game;
    const chess = game.toChess();
    const end = GameEnd(chess);
    if (end) {
        EndGame(end.text, end.result);
        return;
    }
    if (chess.turn() === state.person) {
        const length = game.length;
        shown.then(() => {
            if (state.mode === 'game' && game.length === length) $('game-status').textContent = 'Your move';
        });
        return;
    }
    $('game-status').textContent = 'Kelvara is thinking…';
    const search = Search(game.length, { ...LevelLimits(state.settings.level), ...TimeLimits() }, () => {});
    search.answer.then((result) => {
        if (search.current() && state.mode === 'game') EngineMove(result.bestMove);
    }, (error) => {
        if (search.current()) EndGame(`The engine failed: ${error.message}`, '*');
    });
}

function TimeLimits() {
    const clock = state.clock;
    if (!clock) return { movetime: Math.max(10, Math.round(Number(state.settings['move-seconds']) * 1000) || 1000) };
    return {
        wtime: Math.max(0, clock.timeLeft('w')),
        btime: Math.max(0, clock.timeLeft('b')),
        winc: clock.incrementMs,
        binc: clock.incrementMs,
    };
}

function EngineMove(uci) {
    const move = uci && state.game.append({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    if (!move) {
        EndGame(`Kelvara answered ${uci}, which is no legal move here`, '*');
        return;
    }
    state.clock?.press();
    MoveMade(move);
    NextTurn();
}

// Takes back the person's last move and the engine's reply to it; while the engine thinks,
// the person's move alone.
function TakeBack() {
    if (state.mode !== 'game') return;
    const game = state.game;
    const personToMove = game.toChess().turn() === state.person;
    const count = personToMove ? 2 : 1;
    if (game.length - state.gameFrom < count) return;
    DropSearch();
    game.takeBack(count);
    if (state.clock) {
        state.clock.stop();
        state.clock.start(game.toChess().turn());
    }
    NextTurn();
}

function EndGame(text, result) {
    DropSearch();
    state.clock?.stop();
    state.mode = 'idle';
    state.game.headers.Result = result;
    $('game-status').textContent = text;
    document.body.dataset.game = 'over';
    Render();
}

function ShowClocks() {
    const clock = state.clock;
    if (!clock) return;
    for (const side of ['w', 'b']) {
        const element = $(side === 'w' ? 'clock-white' : 'clock-black');
        element.textContent = `${SideName(side)} ${ClockText(clock.timeLeft(side))}`;
        element.classList.toggle('running', clock.side === side);
    }
}

// PGN and review

// A game loaded from PGN: the page leaves what it was doing and shows the game's last position.
function LoadGame(chess) {
    if (state.mode === 'game') EndGame('Game left for the loaded one', '*');
    DropSearch();
    state.mode = 'idle';
    state.analysis = null;
    state.game.setFromChess(chess);
    $('clocks').hidden = true;
    $('game-status').textContent = '';
    $('analysis-status').textContent = '';
    Render();
}

// While a review runs it has the engine: a game in play ends and the analysis stops, to be
// started again when wanted.
function Reviewing(running) {
    state.reviewing = running;
    if (!running) {
        RenderButtons();
        return;
    }
    if (state.mode === 'game') EndGame('Game left for the review', '*');
    DropSearch();
    state.mode = 'idle';
    state.analysis = null;
    $('analysis-status').textContent = '';
    Render();
}

// Settings and schemes

function SettingChanged(key) {
    const settings = state.settings;
    if (key === 'time-kind') {
        $('per-move').hidden = settings['time-kind'] === 'clock';
        $('clock-settings').hidden = settings['time-kind'] !== 'clock';
    } else if (key === 'scheme') {
        document.documentElement.dataset.scheme = settings.scheme;
    } else if (key === 'sounds' && settings.sounds) {
        WakeSounds();
    }
}

// Wiring

FillLevels($('level'));
BindSettings(state.settings, SettingChanged);
for (const key of ['time-kind', 'scheme']) SettingChanged(key);
board.setOrientation(state.settings.orientation);
evalBar.setOrientation(state.settings.orientation);

$('new-game').addEventListener('click', () => NewGame(false));
$('play-from-here').addEventListener('click', () => NewGame(true));
$('take-back').addEventListener('click', TakeBack);
$('resign').addEventListener('click', () => {
    if (state.mode !== 'game') return;
    const side = state.person;
    EndGame(`${SideName(side)} resigned — ${SideName(Other(side))} wins`, side === 'w' ? '0-1' : '1-0');
});
$('analyse').addEventListener('click', SetUpFen);
$('fen').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') SetUpFen();
});
$('stop').addEventListener('click', StopAnalysis);
$('flip').addEventListener('click', () => SetOrientation(Other(board.orientation)));
$('go-start').addEventListener('click', () => GoTo(0));
$('go-back').addEventListener('click', () => GoTo(state.game.index - 1));
$('go-forward').addEventListener('click', () => GoTo(state.game.index + 1));
$('go-end').addEventListener('click', () => GoTo(state.game.length));
$('pv').addEventListener('click', (event) => {
    const button = event.target.closest('button[data-ply]');
    if (button) PlayPv(Number(button.dataset.ply) + 1);
});
document.addEventListener('keydown', NavigationKey);
for (const type of ['pointerdown', 'keydown']) {
    document.addEventListener(type, () => {
        if (state.settings.sounds) WakeSounds();
    });
}

Render();
startEngine({
    onLine(line) {
        const log = $('engine-log');
        log.textContent = (log.textContent + line + '\n').split('\n').slice(-12).join('\n');
    },
}).then((engine) => {
    state.engine = engine;
    engine.onError((error) => ShowMessage(`Engine: ${error.message}`));
    $('engine-status').textContent = `${engine.name} is ready`;
    for (const id of ['new-game', 'analyse']) $(id).disabled = false;
    const review = MountReviewPanel($('review-panel'), {
        game: state.game, engine, movesElement: $('moves'), goTo: GoTo, running: Reviewing,
    });
    MountPgnPanel($('pgn-panel'), { game: state.game, engine, load: LoadGame, reviewPanel: review });
    document.body.dataset.engine = 'ready';
    Render();
    // Once the engine is loaded, so that the worker's copies come from the browser's cache.
    KeepForOffline();
}, (error) => {
    $('engine-status').textContent = `The engine did not start: ${error.message}`;
});
