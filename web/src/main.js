// web/src/main.js: the page. A person plays a game against Kelvara, with a time per move or a
// clock, or sets up a position from a FEN and lets it analyse. chess.js keeps the rules and
// the game, cm-chessboard draws the board; the engine is the kelvara package, which runs it in
// a web worker.
import { Chess, validateFen } from 'chess.js';
import { Chessboard, COLOR, FEN, INPUT_EVENT_TYPE } from 'cm-chessboard/src/Chessboard.js';
import { Markers, MARKER_TYPE } from 'cm-chessboard/src/extensions/markers/Markers.js';
import { startEngine } from 'kelvara';

const ClockTickMs = 100;

const $ = (id) => document.getElementById(id);

const board = new Chessboard($('board'), {
    position: FEN.start,
    assetsUrl: './assets/',
    style: { cssClass: 'default', showCoordinates: true, animationDuration: 150 },
    extensions: [{ class: Markers }],
});

// What the page is doing: 'idle', 'game' or 'analysis'.
const state = {
    mode: 'idle',
    game: new Chess(),
    personColour: 'w',
    // The game's clock: milliseconds left per side, the increment, and when the side to move
    // started thinking; null when the game has a time per move instead.
    clock: null,
    moveTimeMs: 1000,
    turnStart: 0,
    clockTimer: 0,
    // The analysed position, the last one that was accepted.
    analysisFen: FEN.start,
    stopClickedAt: 0,
    stopLatencies: [],
};
// For the page's tests and measurements.
window.kelvaraPage = state;

// The engine, once started; the buttons that use it are enabled then.
let engine = null;
// The search whose lines and answer the page wants: a number counted up for each search it
// starts, so that the answer of one it replaced or abandoned is dropped.
const search = { wanted: 0, running: false };

startEngine({
    onLine(line) {
        const log = $('engine-log');
        log.textContent = (log.textContent + line + '\n').split('\n').slice(-12).join('\n');
    },
}).then((started) => {
    engine = started;
    engine.onError((error) => ShowMessage(`Engine: ${error.message}`));
    $('engine-status').textContent = `${engine.name} is ready`;
    document.body.dataset.engine = 'ready';
    for (const button of document.querySelectorAll('button')) button.disabled = false;
    ShowButtons();
}, (error) => {
    $('engine-status').textContent = `The engine did not start: ${error.message}`;
});

// Searches the position; a running search is stopped first, and its answer is dropped.
function Search(position, limits, answered) {
    const wanted = ++search.wanted;
    search.running = true;
    const current = () => search.wanted === wanted;
    engine.analyse(position, limits, (info) => {
        if (current()) ShowInfo(info);
    }).then((result) => {
        if (!current()) return;
        search.running = false;
        answered(result.bestMove ?? '0000');
    }, (error) => {
        if (!current()) return;
        search.running = false;
        ShowMessage(`Engine: ${error.message}`);
        ShowButtons();
    });
}

// Stops the running search and drops its answer.
function AbandonSearch() {
    if (!search.running) return;
    ++search.wanted;
    search.running = false;
    engine.stop();
}

// Messages

function ShowMessage(text) {
    $('message').textContent = text;
    $('message').hidden = text === '';
}

function ShowButtons() {
    $('stop').disabled = !(state.mode === 'analysis' && search.running);
    $('resign').disabled = state.mode !== 'game';
}

// Game

function NewGame() {
    AbandonSearch();
    clearInterval(state.clockTimer);
    state.mode = 'game';
    state.game = new Chess();
    state.personColour = $('side').value;
    if (state.personColour === 'random') state.personColour = Math.random() < 0.5 ? 'w' : 'b';
    if ($('time-kind').value === 'clock') {
        const startMs = Number($('clock-minutes').value) * 60000;
        state.clock = { w: startMs, b: startMs, incrementMs: Number($('increment').value) * 1000 };
        state.clockTimer = setInterval(ShowClocks, ClockTickMs);
    } else {
        state.clock = null;
        state.moveTimeMs = Math.round(Number($('move-seconds').value) * 1000);
    }
    board.setOrientation(state.personColour === 'w' ? COLOR.white : COLOR.black);
    board.setPosition(FEN.start);
    board.removeMarkers();
    engine.send('ucinewgame');
    ShowMessage('');
    ShowGame();
    NextTurn();
}

function NextTurn() {
    board.disableMoveInput();
    state.turnStart = performance.now();
    if (GameOver()) return;
    if (state.game.turn() === state.personColour) {
        board.enableMoveInput(PersonMoveInput, state.personColour === 'w' ? COLOR.white : COLOR.black);
        $('game-status').textContent = 'Your move';
        return;
    }
    $('game-status').textContent = 'Kelvara is thinking…';
    const moves = state.game.history({ verbose: true }).map(UciMove);
    let limits = { movetime: state.moveTimeMs };
    if (state.clock) {
        const { w, b, incrementMs } = state.clock;
        limits = { wtime: w, btime: b, winc: incrementMs, binc: incrementMs };
    }
    Search({ fen: 'startpos', moves }, limits, PlayEngineMove);
    ShowButtons();
}

function PersonMoveInput(event) {
    if (event.type === INPUT_EVENT_TYPE.moveInputStarted) {
        return state.game.moves({ square: event.squareFrom }).length > 0;
    }
    if (event.type !== INPUT_EVENT_TYPE.validateMoveInput) return true;
    const move = TryMove({
        from: event.squareFrom,
        to: event.squareTo,
        promotion: $('promotion').value,
    });
    if (!move) return false;
    MoveDone(move);
    return true;
}

function PlayEngineMove(text) {
    const move = TryMove({ from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] });
    if (!move) {
        ShowMessage(`Kelvara answered ${text}, which is no legal move here`);
        state.mode = 'idle';
        return;
    }
    MoveDone(move);
}

// The move if it is legal in the game, else null.
function TryMove(move) {
    try {
        // A promotion piece given for a move that promotes nothing is dropped.
        const legal = state.game.moves({ square: move.from, verbose: true });
        const promotes = legal.some((m) => m.to === move.to && m.promotion);
        return state.game.move(promotes ? move : { from: move.from, to: move.to });
    } catch {
        return null;
    }
}

function MoveDone(move) {
    if (state.clock) {
        const side = move.color;
        state.clock[side] -= performance.now() - state.turnStart;
        state.clock[side] += state.clock.incrementMs;
    }
    ShowGame();
    // Castling, en passant and promotion change more than the two squares, so the board takes
    // the game's position, once the input that made the move is done; the next turn starts
    // when the board shows it.
    const game = state.game;
    setTimeout(async () => {
        await board.setPosition(game.fen(), true);
        board.removeMarkers(MARKER_TYPE.square);
        board.addMarker(MARKER_TYPE.square, move.from);
        board.addMarker(MARKER_TYPE.square, move.to);
        if (state.mode === 'game' && state.game === game) NextTurn();
    });
}

function GameOver() {
    const game = state.game;
    let result = '';
    if (game.isCheckmate()) result = game.turn() === 'w' ? 'Black wins by checkmate' : 'White wins by checkmate';
    else if (game.isStalemate()) result = 'Draw by stalemate';
    else if (game.isThreefoldRepetition()) result = 'Draw by repetition';
    else if (game.isInsufficientMaterial()) result = 'Draw: insufficient material';
    else if (game.isDraw()) result = 'Draw by the fifty-move rule';
    else if (state.clock && state.clock[game.turn()] <= 0) {
        result = game.turn() === 'w' ? 'Black wins on time' : 'White wins on time';
    }
    if (!result) return false;
    EndGame(result);
    return true;
}

function EndGame(result) {
    AbandonSearch();
    clearInterval(state.clockTimer);
    board.disableMoveInput();
    state.mode = 'idle';
    $('game-status').textContent = result;
    document.body.dataset.game = 'over';
    ShowClocks();
    ShowButtons();
}

function ShowGame() {
    document.body.dataset.game = 'on';
    const history = state.game.history();
    let text = '';
    for (let i = 0; i < history.length; i += 2) {
        text += `${i / 2 + 1}. ${history[i]}${history[i + 1] ? ' ' + history[i + 1] : ''}\n`;
    }
    $('moves').textContent = text;
    $('moves').scrollTop = $('moves').scrollHeight;
    $('moves').dataset.uci = state.game.history({ verbose: true }).map(UciMove).join(' ');
    ShowClocks();
}

function ShowClocks() {
    const clocks = $('clocks');
    clocks.hidden = !state.clock;
    if (!state.clock) return;
    const left = { ...state.clock };
    if (state.mode === 'game') left[state.game.turn()] -= performance.now() - state.turnStart;
    const format = (ms) => {
        const seconds = Math.max(0, Math.ceil(ms / 1000));
        return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
    };
    $('clock-white').textContent = `White ${format(left.w)}`;
    $('clock-black').textContent = `Black ${format(left.b)}`;
    if (state.mode === 'game' && left[state.game.turn()] <= 0) GameOver();
}

function UciMove(move) {
    return move.from + move.to + (move.promotion ?? '');
}

// Analysis

function Analyse() {
    const fen = $('fen').value.trim();
    const check = validateFen(fen);
    if (!check.ok) {
        // The engine goes on with the last good position, analysing or not.
        ShowMessage(`${check.error.replace(/^Invalid FEN: /, 'Not a valid FEN: ')}. Still on ${state.analysisFen}`);
        $('fen').setAttribute('aria-invalid', 'true');
        return;
    }
    $('fen').removeAttribute('aria-invalid');
    ShowMessage('');
    if (state.mode === 'game') EndGame('Game left for the analysis');
    clearInterval(state.clockTimer);
    state.mode = 'analysis';
    state.analysisFen = fen;
    board.disableMoveInput();
    board.removeMarkers();
    board.setPosition(fen);
    board.setOrientation(fen.split(' ')[1] === 'b' ? COLOR.black : COLOR.white);
    ClearInfo();
    $('analysis-status').textContent = 'Analysing…';
    Search(fen, { infinite: true }, AnalysisStopped);
    ShowButtons();
}

function StopAnalysis() {
    if (state.mode !== 'analysis' || !search.running) return;
    state.stopClickedAt = performance.now();
    engine.stop();
}

function AnalysisStopped(move) {
    const latency = performance.now() - state.stopClickedAt;
    state.stopLatencies.push(latency);
    const san = SanLine(state.analysisFen, [move]);
    $('analysis-status').textContent = `Stopped after ${latency.toFixed(0)} ms; best move ${san || move}`;
    $('analysis-status').dataset.bestmove = move;
    state.mode = 'idle';
    ShowButtons();
}

function ClearInfo() {
    for (const id of ['depth', 'score', 'nodes', 'nps', 'pv']) $(id).textContent = '–';
    delete $('pv').dataset.uci;
    delete $('analysis-status').dataset.bestmove;
}

function ShowInfo(info) {
    if (state.mode !== 'analysis') return;
    if (info.depth !== undefined) $('depth').textContent = `${info.depth}/${info.seldepth ?? info.depth}`;
    if (info.nodes !== undefined) $('nodes').textContent = info.nodes.toLocaleString('en');
    if (info.nps !== undefined) $('nps').textContent = `${(info.nps / 1000).toFixed(0)} kN/s`;
    if (info.score !== undefined) $('score').textContent = ScoreText(info.score);
    if (info.pv) {
        $('pv').textContent = SanLine(state.analysisFen, info.pv);
        $('pv').dataset.uci = info.pv.join(' ');
    }
}

// The score from White's side, in pawns or as a mate in moves.
function ScoreText(score) {
    const sign = state.analysisFen.split(' ')[1] === 'b' ? -1 : 1;
    if (score.mate !== undefined) return `${score.mate * sign > 0 ? '+' : '-'}M${Math.abs(score.mate)}`;
    const cp = score.cp * sign;
    return `${cp > 0 ? '+' : ''}${(cp / 100).toFixed(2)}`;
}

// The moves as numbered standard notation from the position; stops at a move it cannot play.
function SanLine(fen, moves) {
    const game = new Chess(fen);
    let text = '';
    for (const move of moves) {
        const number = game.moveNumber();
        const white = game.turn() === 'w';
        let played;
        try {
            played = game.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
        } catch {
            break;
        }
        if (white) text += `${number}. `;
        else if (text === '') text += `${number}… `;
        text += played.san + ' ';
    }
    return text.trim();
}

// Wiring

$('new-game').addEventListener('click', NewGame);
$('resign').addEventListener('click', () => {
    if (state.mode === 'game') EndGame(state.personColour === 'w' ? 'White resigned' : 'Black resigned');
});
$('analyse').addEventListener('click', Analyse);
$('fen').addEventListener('keydown', (event) => {
    if (event.key === 'Enter') Analyse();
});
$('stop').addEventListener('click', StopAnalysis);
$('current-fen').addEventListener('click', () => {
    $('fen').value = state.game.fen();
});
$('time-kind').addEventListener('change', () => {
    const clock = $('time-kind').value === 'clock';
    $('per-move').hidden = clock;
    $('clock-settings').hidden = !clock;
});
