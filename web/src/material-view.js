// web/src/material-view.js: the material by the board: at each side's edge of it, the pieces
// that side has taken and the points it is ahead, "♟♟♞ +4", with the same in words for a
// screen reader.

const Pieces = {
    q: ['♛', 'a queen'], r: ['♜', 'a rook'], b: ['♝', 'a bishop'], n: ['♞', 'a knight'], p: ['♟', 'a pawn'],
};

// material: Material()'s result; orientation: the side at the bottom; top and bottom: the
// elements above and below the board.
export function RenderMaterial(top, bottom, material, orientation) {
    const [low, high] = orientation === 'w' ? ['w', 'b'] : ['b', 'w'];
    for (const [element, side] of [[bottom, low], [top, high]]) {
        const { taken, ahead } = material[side];
        const shown = document.createElement('span');
        shown.setAttribute('aria-hidden', 'true');
        shown.textContent = taken.map((letter) => Pieces[letter][0]).join('') + (ahead ? ` +${ahead}` : '');
        const said = document.createElement('span');
        said.className = 'visually-hidden';
        said.textContent = `${side === 'w' ? 'White' : 'Black'} has taken ` +
            (taken.length ? taken.map((letter) => Pieces[letter][1]).join(', ') : 'nothing') + (ahead ? `, ${ahead} ahead` : '');
        element.replaceChildren(shown, said);
        element.dataset.side = side;
        element.dataset.taken = taken.join('');
        element.dataset.ahead = ahead;
    }
}
