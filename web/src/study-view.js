// web/src/study-view.js: the study board's parts of the render: the opening over the move list,
// the material by the board, the editor's panel, the address as a link to what is shown, and a
// new game's board brought on screen. Each is drawn from the state after the page's own render.
import { RenderEditorPanel } from './editor-panel.js';
import { Material } from './material.js';
import { RenderMaterial } from './material-view.js';
import { OpeningOf } from './openings.js';
import { LinkOf } from './share-link.js';

const $ = (id) => document.getElementById(id);

export class StudyView {
    // history: a LinkHistory, which the shown link goes to.
    constructor(history) {
        this.history = history;
        this.last = {};
    }

    part(name, key, write) {
        if (this.last[name] === key) return;
        this.last[name] = key;
        write();
    }

    render(state, shown) {
        const tree = state.game.tree;
        const { openings, editor } = state.features;

        // The opening is of the path to the shown node, which is the node's for good: it is
        // looked up only for another node, or once the table is there.
        this.part('opening of', [tree.serial, shown.id, Boolean(openings.table)].join(), () => {
            this.opening = OpeningOf(state, shown);
        });
        const opening = this.opening;
        this.part('opening', [Boolean(openings.table), openings.failed, opening?.eco, opening?.name].join(), () => {
            $('opening').dataset.loaded = String(Boolean(openings.table));
            const eco = document.createElement('span');
            eco.className = 'eco';
            eco.textContent = opening?.eco ?? '';
            if (opening) $('opening').replaceChildren(eco, opening.name);
            else $('opening').textContent = openings.failed && `No opening names: ${openings.failed}`;
        });

        this.part('material', [tree.startFen, shown.fen, state.settings.orientation].join(), () => {
            RenderMaterial($('material-top'), $('material-bottom'), Material(tree.startFen, shown.fen), state.settings.orientation);
        });

        const allowed = state.engine.ready && !['game', 'review'].includes(state.mode);
        this.part('editor', JSON.stringify([editor, allowed]), () => RenderEditorPanel($('editor-panel'), editor, allowed));

        // The link is of the shown position's line, and of the position in it; the one the page
        // opened at stays until its game is here.
        const line = tree.line(shown);
        if (state.features.link === null) {
            this.history.show(LinkOf({ fen: tree.startFen, moves: tree.moves(line.at(-1)), shown: line.indexOf(shown) }));
        }

        // A game begins on the board, which on a narrow screen lies above the button.
        this.part('game', state.mode === 'game' ? state.play.from : null, () => {
            if (state.mode === 'game') $('board-area').scrollIntoView({ block: 'nearest' });
        });
    }
}
