// web/src/pgn-panel.js: the PGN and FEN panel: a PGN pasted or opened from a file becomes the
// page's game, headers and all; the game goes out as PGN, copied or downloaded, with the
// review's evaluations and marks once it has one; the shown position's FEN is copied.
import { DEFAULT_POSITION } from 'chess.js';
import { ReadPgn, WritePgn } from './pgn.js';

const Markup = `
  <h2 id="pgn-heading">PGN and FEN</h2>
  <textarea id="pgn-text" rows="5" spellcheck="false" aria-label="PGN to load"
    placeholder="Paste a PGN here, or open a file"></textarea>
  <div class="row">
    <button id="pgn-load" type="button">Load PGN</button>
    <label class="file-button">Open a file… <input id="pgn-file" type="file" accept=".pgn,text/plain"></label>
  </div>
  <div class="row">
    <button id="pgn-copy" type="button">Copy PGN</button>
    <button id="pgn-download" type="button">Download PGN</button>
    <button id="fen-copy" type="button">Copy FEN</button>
  </div>
  <p id="pgn-status" role="status"></p>`;

// game: the page's game; engine: the started engine; load(chess) makes a chess.js game the
// page's; reviewPanel: the review panel, whose review goes out with the game.
export function MountPgnPanel(root, { game, engine, load, reviewPanel }) {
    root.innerHTML = Markup;
    root.setAttribute('aria-labelledby', 'pgn-heading');
    root.hidden = false;
    const $ = (id) => root.querySelector(`#${id}`);
    const say = (text) => {
        $('pgn-status').textContent = text;
    };

    const loadText = async (text, from) => {
        const read = ReadPgn(text);
        if (read.error) {
            say(read.error);
            return;
        }
        // A game from a position of its own becomes the page's only once the engine has taken
        // that position; the moves from it are legal, chess.js played them.
        const startFen = read.chess.getHeaders().FEN;
        if (startFen && startFen !== DEFAULT_POSITION) {
            // The check takes the engine: a review running gives it up.
            reviewPanel.cancel();
            try {
                await engine.analyse(startFen, { depth: 1 });
            } catch (error) {
                say(`The engine refused the game's starting position (${error.message}): the page keeps its game`);
                return;
            }
        }
        load(read.chess);
        const { White, Black } = read.chess.getHeaders();
        const moves = read.chess.history().length;
        const which = read.games > 1 ? `the first of the ${read.games} games of ${from}` : from;
        say(`Loaded ${which}: ${White ?? '?'} – ${Black ?? '?'}, ${moves} ${moves === 1 ? 'move' : 'moves'}`);
    };
    $('pgn-load').addEventListener('click', () => loadText($('pgn-text').value, 'the PGN'));
    $('pgn-file').addEventListener('change', async () => {
        const file = $('pgn-file').files[0];
        if (!file) return;
        const text = await file.text();
        $('pgn-text').value = text;
        loadText(text, file.name);
        $('pgn-file').value = '';
    });

    const pgn = () => WritePgn(game, reviewPanel.review());
    $('pgn-copy').addEventListener('click', () => Copy(pgn(), 'PGN'));
    $('fen-copy').addEventListener('click', () => Copy(game.fen(), 'FEN'));
    $('pgn-download').addEventListener('click', () => {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([pgn()], { type: 'application/x-chess-pgn' }));
        link.download = FileName(game.headers);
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
}

// "White-Black-2026.12.31.pgn", from what the headers know.
function FileName(headers) {
    const parts = [headers.White, headers.Black, headers.Date]
        .filter((part) => part && !/^[?.]*$/.test(part))
        .map((part) => part.replace(/[^\w.-]+/g, '_'));
    return `${parts.length ? parts.join('-') : 'game'}.pgn`;
}
