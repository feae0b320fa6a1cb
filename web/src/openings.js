// web/src/openings.js: the opening of a position of the game, by name and ECO code, from the
// named positions of an opening classification, which the build trims into openings.json and
// the page fetches once, after it is ready.
export const OpeningsFile = 'openings.json';

// A position is named by its placement, side to move and castling rights: the classification
// writes an en passant square after every double step, where a FEN put in its one form writes
// it only when a capture can use it, and the move counters name no position.
function OpeningKey(fen) {
    return fen.split(' ').slice(0, 3).join(' ');
}

// The classification (by FEN: { eco, name }) as the page's table: by key, [eco, name].
export function TrimOpenings(classification) {
    const table = {};
    for (const [fen, { eco, name }] of Object.entries(classification)) table[OpeningKey(fen)] = [eco, name];
    return table;
}

// The opening of the last of the positions (FENs from the game's start): that of the last
// named one on the way to it, so that a game out of the book keeps the name of where it left
// it, and a transposition takes the name of where it arrives. null before any is named.
export function OpeningOfLine(table, fens) {
    for (let i = fens.length - 1; i >= 0; --i) {
        const found = table[OpeningKey(fens[i])];
        if (found) return { eco: found[0], name: found[1] };
    }
    return null;
}

// The opening of a node of the page's game, once the table is there.
export function OpeningOf(state, node) {
    const table = state.features.openings.table;
    return table ? OpeningOfLine(table, state.game.tree.path(node).map((at) => at.fen)) : null;
}

// The table, fetched beside the page; offline the service worker has it.
export async function LoadOpenings(fetcher = fetch) {
    const response = await fetcher(OpeningsFile);
    if (!response.ok) throw new Error(`${OpeningsFile}: ${response.status} ${response.statusText}`);
    return response.json();
}
