// web/src/board-view.js: the board as cm-chessboard draws it, with its extensions: the last
// move and a king in check as markers, the best move as an arrow, legal-move dots while a piece
// is picked up, the promotion dialog, the arrows and circles a person draws by right-click, and
// the accessibility extension's keyboard input and screen-reader texts. It shows what it is
// given and reports the moves a person makes, as UCI text (the legal moves come from rules.js),
// what they draw, and in the editor the squares they click.
import { Chessboard, COLOR, FEN, INPUT_EVENT_TYPE } from 'cm-chessboard/src/Chessboard.js';
import { Accessibility } from 'cm-chessboard/src/extensions/accessibility/Accessibility.js';
import { Arrows, ARROW_TYPE } from 'cm-chessboard/src/extensions/arrows/Arrows.js';
import { Markers, MARKER_TYPE } from 'cm-chessboard/src/extensions/markers/Markers.js';
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import { RightClickAnnotator } from 'cm-chessboard/src/extensions/right-click-annotator/RightClickAnnotator.js';
import { LegalMovesFrom } from './rules.js';
import { AnnotationsOfShapes, SameShapes, ShapesOfAnnotations } from './shapes.js';

const LastMoveMarker = MARKER_TYPE.square;
const CheckMarker = MARKER_TYPE.circleDangerFilled;
// Grey, apart from the four colours a person draws in.
const BestMoveArrow = ARROW_TYPE.secondary;

export class BoardView {
    // `onMove(uci)` is called with each move a person makes, once the board is done with it;
    // `onDraw(shapes)` with the person's drawing (comment shapes, shapes.js) each time they
    // change it; `onSquare(square)` with a square clicked while the board is the editor's.
    constructor(element, { onMove, onDraw, onSquare }) {
        this.onMove = onMove;
        this.editing = false;
        this.board = new Chessboard(element, {
            position: FEN.start,
            assetsUrl: './assets/',
            style: { cssClass: 'default', showCoordinates: true, animationDuration: 150 },
            extensions: [
                { class: Markers, props: { autoMarkers: MARKER_TYPE.frame } },
                { class: Arrows },
                { class: PromotionDialog, props: { language: 'en' } },
                { class: RightClickAnnotator },
                {
                    class: Accessibility,
                    props: {
                        language: 'en', brailleNotationInAlt: true, movePieceForm: true, boardAsTable: true,
                        piecesAsList: true, keyboardMoveInput: true, visuallyHidden: true,
                    },
                },
            ],
        });
        // The board turns one way at a time: a turn asked for while another runs waits for it,
        // so that quick changes never drop one.
        this.turning = Promise.resolve();
        // A move a person makes ends with the board's own slide of the piece; a position shown
        // meanwhile would take the piece it is moving, so it waits for the slide.
        this.moving = Promise.resolve();
        this.sliding = false;
        this.promotion = null;
        // The board listens for the release of the button anywhere on the page until its slide
        // is done, and a release elsewhere (a click on the move list) would cancel the move it
        // is finishing: such a release is not the board's.
        for (const type of ['mouseup', 'touchend']) {
            window.addEventListener(type, (event) => {
                if (this.sliding && !element.contains(event.target)) event.stopPropagation();
            }, true);
        }
        this.inputColour = null;
        // After a move made with the mouse, the keys are the move list's again, not the
        // board's square cursor.
        element.addEventListener('pointerup', () => {
            if (element.contains(document.activeElement)) document.activeElement.blur();
        });
        // The annotator draws on the button's release, on the board's own listener, which
        // runs before this one. A drawing on the editor's board is no position's, and goes.
        this.board.context.addEventListener('mouseup', (event) => {
            if (event.button === 2 && !this.editing) onDraw(ShapesOfAnnotations(this.board.getAnnotations()));
        });
        this.board.context.addEventListener('pointerdown', (event) => {
            const square = event.target.closest?.('[data-square]')?.dataset.square;
            if (this.editing && event.button === 0 && square) onSquare(square);
        });
    }

    // Shows the position: `lastMove` {from, to} and `check` (the square of a king in check)
    // marked, the arrow of `bestMove` (UCI text) if any, the person's drawing `shapes`; `input`
    // the colour a person may move (null for none); `editing` while a click on a square is the
    // editor's. Resolves once the pieces stand.
    show(view) {
        // Another position takes the place of one whose promotion was being chosen.
        if (this.promotion && view.fen !== this.fen) this.promotion.cancel();
        this.shown = this.moving.then(() => this.draw(view));
        return this.shown;
    }

    draw({ fen, lastMove, check, bestMove, shapes = [], animate = true, input = null, editing = false }) {
        const board = this.board;
        this.fen = fen;
        this.editing = editing;
        this.allowInput(editing ? null : input);
        const shown = board.setPosition(fen, animate);
        board.removeMarkers(LastMoveMarker);
        board.removeMarkers(CheckMarker);
        if (lastMove) {
            board.addMarker(LastMoveMarker, lastMove.from);
            board.addMarker(LastMoveMarker, lastMove.to);
        }
        if (check) board.addMarker(CheckMarker, check);
        this.drawBestMove(bestMove);
        if (!SameShapes(shapes, ShapesOfAnnotations(board.getAnnotations()))) board.setAnnotations(AnnotationsOfShapes(shapes));
        return shown;
    }

    // The arrow of the move (UCI text), none for ''.
    showBestMove(move) {
        this.moving.then(() => this.drawBestMove(move));
    }

    drawBestMove(move) {
        const shown = this.board.getArrows(BestMoveArrow)[0];
        if (move && shown && shown.from + shown.to === move.slice(0, 4)) return;
        this.board.removeArrows(BestMoveArrow);
        if (move) this.board.addArrow(BestMoveArrow, move.slice(0, 2), move.slice(2, 4));
    }

    // 'w' or 'b' at the bottom.
    setOrientation(colour) {
        this.turning = this.turning.then(() => {
            if (this.board.getOrientation() !== colour) return this.board.setOrientation(colour);
        });
        return this.turning;
    }

    get orientation() {
        return this.board.getOrientation();
    }

    // Lets a person move the pieces of the colour ('w' or 'b'); null stops all input.
    allowInput(colour) {
        if (colour === this.inputColour) return;
        this.inputColour = colour;
        this.board.disableMoveInput();
        if (colour) this.board.enableMoveInput((event) => this.input(event), colour === 'w' ? COLOR.white : COLOR.black);
    }

    // The move is the page's at once (a key pressed right after it acts on it), but what the
    // page shows next waits for the board to end its own slide of the piece and the steps it
    // takes after it: the board's queue of positions answers in order, and its steps run before
    // the next task.
    take(uci) {
        const board = this.board;
        this.sliding = true;
        this.moving = new Promise((resolve) => {
            // Once the board has queued its slide, after this input event.
            setTimeout(() => board.setPosition(board.getPosition(), false).then(() => setTimeout(() => {
                this.sliding = false;
                resolve();
            })));
        });
        this.onMove(uci);
    }

    // The piece comes from the board's dialog; cancelling it puts back the position. Until it
    // is chosen the board is the dialog's, as during a slide.
    promote(move, colour) {
        const board = this.board;
        let settle;
        this.sliding = true;
        this.moving = new Promise((resolve) => {
            settle = resolve;
        });
        const finish = (uci) => {
            this.promotion = null;
            if (uci) {
                this.take(uci);
                settle(this.moving);
                return;
            }
            board.setPosition(this.fen, false);
            this.sliding = false;
            settle();
        };
        this.promotion = {
            cancel: () => {
                // The dialog has no call to close it but its own state.
                board.getExtension(PromotionDialog).setDisplayState('hidden');
                finish(null);
            },
        };
        board.showPromotionDialog(move.slice(2, 4), colour === 'w' ? COLOR.white : COLOR.black, (result) => {
            if (!this.promotion) return;
            finish(result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected ? move + result.piece[1] : null);
        });
    }

    input(event) {
        const board = this.board;
        const legalMoves = (square) => LegalMovesFrom(this.fen, square);
        switch (event.type) {
            case INPUT_EVENT_TYPE.moveInputStarted: {
                const moves = legalMoves(event.squareFrom);
                board.removeLegalMovesMarkers();
                board.addLegalMovesMarkers(moves);
                return moves.length > 0;
            }
            case INPUT_EVENT_TYPE.validateMoveInput: {
                board.removeLegalMovesMarkers();
                const moves = legalMoves(event.squareFrom).filter((move) => move.to === event.squareTo);
                if (moves.length === 0) return false;
                if (!moves[0].promotion) {
                    this.take(event.squareFrom + event.squareTo);
                    return true;
                }
                this.promote(event.squareFrom + event.squareTo, moves[0].color);
                return true;
            }
            case INPUT_EVENT_TYPE.moveInputCanceled:
            case INPUT_EVENT_TYPE.moveInputFinished:
                board.removeLegalMovesMarkers();
                return true;
            default:
                return true;
        }
    }
}
