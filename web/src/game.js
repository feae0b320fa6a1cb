// web/src/game.js: the game the page shows: its starting position, its moves with their
// standard notation and the positions after them, its PGN headers, and which position is shown.
// It knows the rules only through chess.js and nothing of the board, the engine or the page.
import { Chess, DEFAULT_POSITION } from 'chess.js';

// A move of the game: what chess.js says of it, with the UCI text the engine reads.
function MoveRecord(move) {
    return {
        san: move.san,
        uci: move.lan,
        from: move.from,
        to: move.to,
        promotion: move.promotion,
        colour: move.color,
        piece: move.piece,
        captured: move.captured,
        before: move.before,
        after: move.after,
    };
}

export class Game {
    constructor(startFen = DEFAULT_POSITION) {
        this.listeners = new Set();
        this.reset(startFen);
    }

    // A new game from the position, which must be one that chess.js accepts.
    reset(startFen = DEFAULT_POSITION, headers = {}) {
        this.startFen = new Chess(startFen).fen();
        this.moves = [];
        this.headers = { ...headers };
        this.index = 0;
        this.changed();
    }

    // Takes the whole game of a chess.js instance, its headers too, and shows its last position.
    setFromChess(chess) {
        const history = chess.history({ verbose: true });
        this.startFen = history.length > 0 ? history[0].before : chess.fen();
        this.moves = history.map(MoveRecord);
        this.headers = { ...chess.getHeaders() };
        this.index = this.moves.length;
        this.changed();
    }

    // A chess.js instance of the game up to the index (the whole game by default), with the
    // game's headers, as for its PGN; the history in it lets chess.js judge repetitions.
    toChess(index = this.moves.length) {
        const chess = new Chess(this.startFen);
        if (this.startFen !== DEFAULT_POSITION) {
            chess.setHeader('SetUp', '1');
            chess.setHeader('FEN', this.startFen);
        }
        for (const [key, value] of Object.entries(this.headers)) chess.setHeader(key, value);
        for (const move of this.moves.slice(0, index)) chess.move(move.san);
        return chess;
    }

    get length() {
        return this.moves.length;
    }

    get atEnd() {
        return this.index === this.moves.length;
    }

    // The position after `index` moves (the shown one by default) as a FEN.
    fen(index = this.index) {
        return index === 0 ? this.startFen : this.moves[index - 1].after;
    }

    // The move that led to the position after `index` moves, undefined at the start.
    lastMove(index = this.index) {
        return this.moves[index - 1];
    }

    // The number and side of the move that leads to the position after `index` moves,
    // as in "12." or "12…".
    moveLabel(index) {
        const [, side, , , , number] = this.startFen.split(' ');
        // Plies counted from White's move of the starting move number.
        const ply = index - 1 + (side === 'b' ? 1 : 0);
        const moveNumber = Number(number) + Math.floor(ply / 2);
        return ply % 2 === 0 ? `${moveNumber}.` : `${moveNumber}…`;
    }

    // Shows the position after `index` moves, clamped to the game. True if it changed.
    goTo(index) {
        const clamped = Math.max(0, Math.min(this.moves.length, index));
        if (clamped === this.index) return false;
        this.index = clamped;
        this.changed();
        return true;
    }

    // Plays the move ({from, to, promotion} or SAN) in the shown position. The same move as the
    // game's next one only steps forward; another one replaces the moves after the shown
    // position. The new move record, or null if the move is not legal there.
    play(input) {
        const move = this.playAt(this.index, input);
        if (move) this.changed();
        return move;
    }

    // Plays the move after the game's last one, whichever position is shown; the shown
    // position follows only from the last one. The new move record, or null if not legal.
    append(input) {
        const shown = this.atEnd ? null : this.index;
        const move = this.playAt(this.moves.length, input);
        if (!move) return null;
        if (shown !== null) this.index = shown;
        this.changed();
        return move;
    }

    playAt(index, input) {
        const chess = this.toChess(index);
        let move;
        try {
            move = chess.move(input);
        } catch {
            return null;
        }
        if (this.moves[index]?.uci !== move.lan) {
            this.moves.length = index;
            this.moves.push(MoveRecord(move));
        }
        this.index = index + 1;
        return this.moves[index];
    }

    // Removes the last `count` moves of the game and shows its new last position.
    takeBack(count) {
        this.moves.length = Math.max(0, this.moves.length - count);
        this.index = this.moves.length;
        this.changed();
    }

    // The listener is called after every change with the game; returns a function that stops it.
    onChange(listener) {
        this.listeners.add(listener);
        return () => this.listeners.delete(listener);
    }

    changed() {
        for (const listener of this.listeners) listener(this);
    }
}
