// web/src/share-link.js: the page's address as a link to what it shows: the position the game
// starts from, its moves and the move shown, in the address's fragment; and the browser's
// history of them, so that the back button steps back through what was shown.
import { MoveOfUci, ReadPosition, StartFen } from './rules.js';

// The fragment of the link: #fen=…&moves=e2e4+e7e5&shown=1. The start position is left out,
// and the move shown when it is the last.
export function LinkOf({ fen, moves, shown }) {
    const fields = new URLSearchParams();
    if (fen !== StartFen) fields.set('fen', fen);
    if (moves.length) fields.set('moves', moves.join(' '));
    if (shown !== moves.length) fields.set('shown', String(shown));
    const text = fields.toString();
    return text ? `#${text}` : '';
}

// What a link's fragment shows, { fen, moves, shown }, with the FEN in its one form; null for an
// address that is no link; { error } for one whose position or moves are no game, which the page
// refuses whole, keeping what it shows. Whether the engine takes the position is the engine's to say.
export function ReadLink(hash) {
    const fields = new URLSearchParams(hash.replace(/^#/, ''));
    if (!['fen', 'moves', 'shown'].some((field) => fields.has(field))) return null;
    const start = ReadPosition(fields.get('fen') ?? StartFen);
    if (start.error) return { error: `the link's position is no position: ${start.error}` };
    const moves = (fields.get('moves') ?? '').split(' ').filter(Boolean);
    let at = start.fen;
    for (const [i, uci] of moves.entries()) {
        at = MoveOfUci(at, uci)?.fen;
        if (!at) return { error: `the link's move ${i + 1}, ${uci}, is not legal there` };
    }
    const shown = fields.has('shown') ? Number(fields.get('shown')) : moves.length;
    if (!Number.isInteger(shown) || shown < 0 || shown > moves.length) {
        return { error: `the link shows move ${fields.get('shown')} of a game of ${moves.length}` };
    }
    return { fen: start.fen, moves, shown };
}

// The page's links in the browser's history: each new one shown is a step that back can go
// to; a step back or forward calls onLink with the link's fragment, and what the page then shows
// of it takes that step's place, so that back and forward keep their steps.
export class LinkHistory {
    constructor(onLink) {
        this.stepped = false;
        window.addEventListener('popstate', () => {
            this.stepped = true;
            onLink(location.hash);
        });
    }

    show(link) {
        const stepped = this.stepped;
        this.stepped = false;
        if (link === location.hash) return;
        const address = link || location.pathname + location.search;
        if (stepped) history.replaceState(null, '', address);
        else history.pushState(null, '', address);
    }
}
