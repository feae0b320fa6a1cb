// web/src/move-list.js: the game's moves as a numbered list in standard notation, each a button
// that goes to the position after it, the shown one marked; the start of the game is a button
// too. It renders from the game and reports the index a person picks.

export class MoveList {
    constructor(element, onSelect) {
        this.element = element;
        element.addEventListener('click', (event) => {
            const button = event.target.closest('button[data-index]');
            if (button) onSelect(Number(button.dataset.index));
        });
    }

    render(game) {
        const list = document.createElement('ol');
        let row = null;
        game.moves.forEach((move, i) => {
            const index = i + 1;
            if (move.colour === 'w' || row === null) {
                row = list.appendChild(document.createElement('li'));
                const number = row.appendChild(document.createElement('span'));
                number.className = 'move-number';
                number.textContent = game.moveLabel(index).replace('.', '').replace('…', '');
                if (move.colour === 'b') row.appendChild(document.createElement('span')).className = 'move-gap';
            }
            const button = row.appendChild(document.createElement('button'));
            button.type = 'button';
            button.className = 'move';
            button.dataset.index = index;
            button.textContent = move.san;
            button.setAttribute('aria-label', `${game.moveLabel(index)} ${move.san}`);
            if (index === game.index) button.setAttribute('aria-current', 'true');
            if (move.colour === 'b') row = null;
        });
        this.element.replaceChildren(list);
        this.element.querySelector('[aria-current]')?.scrollIntoView({ block: 'nearest' });
    }
}
