// web/src/pgn-panel.js: the PGN and FEN panel: a PGN pasted or opened from a file is read, its
// games listed to choose from; the game goes out as PGN, copied or downloaded, with the
// review's evaluations and marks once it has one, and the opening's name and code for a game
// made on the page; the shown position's FEN is copied. What it shows comes from the state.
import { OpeningOf } from './openings.js';
import { EvalText, MarkNags, WritePgn } from './pgn.js';
import { ReviewClasses } from './review-panel.js';
import { SanOf } from './rules.js';
import { Shown } from './state.js';

const Markup = `
  <h2 id="pgn-heading">PGN and FEN</h2>
  <textarea id="pgn-text" rows="5" spellcheck="false" aria-label="PGN to load"
    placeholder="Paste a PGN here, or open a file"></textarea>
  <div class="row">
    <button id="pgn-load" type="button">Load PGN</button>
    <label class="file-button">Open a file… <input id="pgn-file" type="file" accept=".pgn,text/plain"></label>
  </div>
  <div class="row" id="pgn-games-row" hidden>
    <label>Game <select id="pgn-games"></select></label>
  </div>
  <div class="row">
    <button id="pgn-copy" type="button">Copy PGN</button>
    <button id="pgn-download" type="button">Download PGN</button>
    <button id="fen-copy" type="button">Copy FEN</button>
  </div>
  <p id="pgn-status" role="status"></p>`;

// Mounts the panel: what comes in goes to dispatch, what goes out is of getState().
export function MountPgnPanel(root, { dispatch, getState }) {
    root.innerHTML = Markup;
    root.setAttribute('aria-labelledby', 'pgn-heading');
    root.hidden = false;
    const $ = (id) => root.querySelector(`#${id}`);
    const say = (text) => dispatch({ type: 'pgn-status', text });

    $('pgn-load').addEventListener('click', () => dispatch({ type: 'pgn-read', text: $('pgn-text').value, from: 'the PGN' }));
    $('pgn-file').addEventListener('change', async () => {
        const file = $('pgn-file').files[0];
        if (!file) return;
        const text = await file.text();
        $('pgn-text').value = text;
        $('pgn-file').value = '';
        dispatch({ type: 'pgn-read', text, from: file.name });
    });
    $('pgn-games').addEventListener('change', () => dispatch({ type: 'pgn-pick', index: Number($('pgn-games').value) }));
    $('pgn-copy').addEventListener('click', () => Copy(GamePgn(getState()), 'PGN'));
    $('fen-copy').addEventListener('click', () => Copy(Shown(getState()).fen, 'FEN'));
    $('pgn-download').addEventListener('click', () => {
        const state = getState();
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([GamePgn(state)], { type: 'application/x-chess-pgn' }));
        link.download = FileName(state.game.headers);
        link.click();
        URL.revokeObjectURL(link.href);
        say(`Downloaded ${link.download}`);
    });

    // Where the clipboard is refused (a page not focused, a browser that asks first), the text
    // is put in the box, selected, for the person to copy.
    async function Copy(text, what) {
        try {
            await navigator.clipboard.writeText(text);
            say(`${what} copied`);
        } catch {
            $('pgn-text').value = text;
            $('pgn-text').select();
            say(`The clipboard is not open to the page: the ${what} is in the box above, selected`);
        }
    }

    let listed = null;
    return {
        render(state) {
            $('pgn-status').textContent = state.pgnStatus;
            const file = state.pgnFile;
            $('pgn-games-row').hidden = !file || file.games.length < 2;
            if (file && file !== listed) {
                listed = file;
                $('pgn-games').replaceChildren(...file.games.map((game, i) => new Option(GameLabel(game), String(i))));
            }
            if (file) $('pgn-games').value = String(file.chosen);
        },
    };
}

// "3. Ann – Bob, 1-0, Club night, Italian Game" for the list of a file's games.
function GameLabel({ number, headers }) {
    const known = (name) => {
        const value = headers.get(name);
        return value && !/^[?.]*$/.test(value) ? value : '';
    };
    const parts = [`${known('White') || '?'} – ${known('Black') || '?'}`, known('Result'), known('Event'), known('Opening')];
    return `${number}. ${parts.filter(Boolean).join(', ')}`;
}

// The game's PGN, with the review's evaluation after each move it reviewed, and the class and
// the better move on the moves that lost.
function GamePgn(state) {
    const tree = state.game.tree;
    const line = tree.line(tree.root);
    const usable = state.review?.done && state.review.key === tree.mainLineKey() ? state.review : null;
    const classes = ReviewClasses(usable);
    const annotate = (node) => {
        const index = usable ? line.indexOf(node) : -1;
        if (index < 1) return null;
        const evaluation = usable.evaluations[index];
        const words = [];
        if (evaluation && evaluation.winner === undefined) words.push(`[%eval ${EvalText(evaluation)}]`);
        const move = classes?.moves[index - 1];
        if (move?.kind) {
            words.push(move.kind[0].toUpperCase() + move.kind.slice(1) + '.');
            const best = usable.bestMoves[index - 1];
            const san = best && best !== node.uci ? SanOf(line[index - 1].fen, best) : '';
            if (san) words.push(`${san} was best.`);
        }
        return { nags: move?.mark ? [MarkNags[move.mark]] : [], comment: words.join(' ') };
    };
    // A game read from a PGN goes out with its tags as they came; one made here is named.
    const headers = new Map(state.game.headers);
    const read = state.pgnFile?.games.some((game) => game.tree === tree);
    const opening = !read && OpeningOf(state, line.at(-1));
    if (opening) {
        headers.set('ECO', opening.eco);
        headers.set('Opening', opening.name);
    }
    return WritePgn(state.game.tree, headers, { annotate });
}

// "White-Black-2026.12.31.pgn", from what the headers know; letters of any script stay, what
// a file name cannot hold becomes "_".
function FileName(headers) {
    const parts = [headers.get('White'), headers.get('Black'), headers.get('Date')]
        .filter((part) => part && !/^[?.]*$/.test(part))
        .map((part) => part.replace(/[^\p{L}\p{N}.-]+/gu, '_'));
    return `${parts.length ? parts.join('-') : 'game'}.pgn`;
}
