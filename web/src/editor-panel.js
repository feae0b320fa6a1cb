// web/src/editor-panel.js: the board editor's panel: the piece a click on the board puts down
// (or a clearing of the square), the side to move, the castling rights, the en passant square,
// the FEN so far and the engine's reason when it refuses it. It draws the editor's piece of the
// state and reports a person's choices as actions.
import { CastlingRights, EditorFen, EnPassantSquares } from './editor.js';

const Pieces = [
    ['wk', '♔', 'White king'], ['wq', '♕', 'White queen'], ['wr', '♖', 'White rook'],
    ['wb', '♗', 'White bishop'], ['wn', '♘', 'White knight'], ['wp', '♙', 'White pawn'],
    ['bk', '♚', 'Black king'], ['bq', '♛', 'Black queen'], ['br', '♜', 'Black rook'],
    ['bb', '♝', 'Black bishop'], ['bn', '♞', 'Black knight'], ['bp', '♟', 'Black pawn'],
];
// The panel's buttons, each the action of its id.
const Actions = new Set(['editor-open', 'editor-empty', 'editor-start', 'editor-done', 'editor-cancel']);
const RightNames = { K: 'White O-O', Q: 'White O-O-O', k: 'Black O-O', q: 'Black O-O-O' };

const Markup = `
  <h2 id="editor-heading">Board editor</h2>
  <div class="row"><button id="editor-open" type="button">Set up a position</button></div>
  <div id="editor-body" hidden>
    <div class="row editor-pieces" role="group" aria-label="What a click on the board puts there">
      ${Pieces.map(([piece, symbol, name]) =>
        `<button type="button" data-piece="${piece}" aria-label="${name}" title="${name}">${symbol}</button>`).join('')}
      <button type="button" data-piece="" title="Clear a square">Clear</button>
    </div>
    <div class="row">
      <label>To move <select id="editor-turn"><option value="w">White</option><option value="b">Black</option></select></label>
      <label>En passant <select id="editor-ep"></select></label>
    </div>
    <fieldset class="row"><legend>Castling</legend>
      ${CastlingRights.map((right) =>
        `<label><input type="checkbox" data-right="${right}"> ${RightNames[right]}</label>`).join('')}
    </fieldset>
    <div class="row">
      <button id="editor-empty" type="button">Empty board</button>
      <button id="editor-start" type="button">Start position</button>
      <button id="editor-done" type="button">Done</button>
      <button id="editor-cancel" type="button">Cancel</button>
    </div>
    <p id="editor-fen" class="pv"></p>
    <p id="editor-status" role="status"></p>
  </div>`;

// Fills the panel and reports each choice to dispatch as an action.
export function MountEditorPanel(root, dispatch) {
    root.innerHTML = Markup;
    root.setAttribute('aria-labelledby', 'editor-heading');
    const $ = (id) => root.querySelector(`#${id}`);
    root.addEventListener('click', (event) => {
        const piece = event.target.closest('button[data-piece]');
        if (piece) dispatch({ type: 'editor-tool', piece: piece.dataset.piece });
        const button = event.target.closest('button[id]');
        if (button && Actions.has(button.id)) dispatch({ type: button.id });
    });
    root.addEventListener('change', (event) => {
        const right = event.target.dataset.right;
        if (right) dispatch({ type: 'editor-castling', right, on: event.target.checked });
        else if (event.target === $('editor-turn')) dispatch({ type: 'editor-turn', turn: event.target.value });
        else if (event.target === $('editor-ep')) dispatch({ type: 'editor-ep', square: event.target.value });
    });
}

// Draws the editor: { placement, turn, castling, ep, tool ('wq'…, '' to clear, null for none
// yet), status }, or null while closed.
// `allowed`: whether the editor can open now (the engine is ready and not in a game or review).
export function RenderEditorPanel(root, editor, allowed) {
    const $ = (id) => root.querySelector(`#${id}`);
    $('editor-open').hidden = Boolean(editor);
    $('editor-open').disabled = !allowed;
    $('editor-body').hidden = !editor;
    if (!editor) return;
    for (const button of root.querySelectorAll('button[data-piece]')) {
        button.setAttribute('aria-pressed', String(button.dataset.piece === editor.tool));
    }
    $('editor-turn').value = editor.turn;
    const squares = ['-', ...EnPassantSquares(editor)];
    if ([...$('editor-ep').options].map((option) => option.value).join() !== squares.join()) {
        $('editor-ep').replaceChildren(...squares.map((square) => new Option(square === '-' ? 'none' : square, square)));
    }
    $('editor-ep').value = editor.ep;
    for (const box of root.querySelectorAll('input[data-right]')) box.checked = editor.castling.includes(box.dataset.right);
    $('editor-fen').textContent = EditorFen(editor);
    $('editor-status').textContent = editor.status ?? '';
}
