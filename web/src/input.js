// web/src/input.js: what a person does on the page, turned into the page's actions: the
// buttons, the keys that move through the game, the FEN field, the lines' moves, the questions.
import { WakeSounds } from './sounds.js';

const $ = (id) => document.getElementById(id);

export function BindInput(dispatch, getState) {
    const on = (id, action) => $(id).addEventListener('click', () => dispatch(typeof action === 'function' ? action() : action));
    const shown = () => getState().game.shown;
    on('new-game', { type: 'new-game', fromShown: false });
    on('play-from-here', { type: 'new-game', fromShown: true });
    on('take-back', { type: 'take-back' });
    on('resign', { type: 'resign' });
    on('analyse', () => ({ type: 'fen', text: $('fen').value }));
    on('stop', () => ({ type: 'stop', at: performance.now() }));
    on('flip', { type: 'flip' });
    on('go-start', { type: 'key', key: 'Home' });
    on('go-back', { type: 'key', key: 'ArrowLeft' });
    on('go-forward', { type: 'key', key: 'ArrowRight' });
    on('go-end', { type: 'key', key: 'End' });
    on('promote', () => ({ type: 'promote', node: shown() }));
    on('main-line', () => ({ type: 'main-line', node: shown() }));
    on('delete-move', () => ({ type: 'delete', node: shown() }));
    on('ask-yes', { type: 'answer', yes: true });
    on('ask-no', { type: 'answer', yes: false });
    $('fen').addEventListener('keydown', (event) => {
        if (event.key === 'Enter') dispatch({ type: 'fen', text: $('fen').value });
    });
    for (const id of ['pv', 'lines-list']) {
        $(id).addEventListener('click', (event) => {
            const button = event.target.closest('button[data-ply]');
            if (!button) return;
            const line = button.dataset.line === undefined ? undefined : Number(button.dataset.line);
            dispatch({ type: 'pv-play', plies: Number(button.dataset.ply) + 1, line });
        });
    }
    document.addEventListener('keydown', (event) => {
        if (event.altKey || event.ctrlKey || event.metaKey) return;
        // Keys in a field, and the board's own keyboard input, stay theirs.
        if (event.target.closest('input, select, textarea, #board')) return;
        if (!['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End'].includes(event.key)) return;
        event.preventDefault();
        dispatch({ type: 'key', key: event.key });
    });
    $('sounds').addEventListener('change', () => {
        if ($('sounds').checked) WakeSounds();
    });
    for (const type of ['pointerdown', 'keydown']) {
        document.addEventListener(type, () => {
            if (getState().settings.sounds) WakeSounds();
        });
    }
}
