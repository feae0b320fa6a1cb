// web/src/main.js: the page's wiring: the state, the views, the person's input turned into
// actions, and the loop every action goes through — the transition, the engine session's
// choice of task, the render. The engine is the kelvara package, which runs it in a web worker.
import { startEngine } from 'kelvara';
import { BoardView } from './board-view.js';
import { MountEditorPanel } from './editor-panel.js';
import { EngineSession } from './engine-session.js';
import { EvalBar } from './eval-bar.js';
import { BindInput } from './input.js';
import { FillLevels } from './levels.js';
import { MoveTreeView } from './move-tree-view.js';
import { KeepForOffline } from './offline.js';
import { LoadOpenings } from './openings.js';
import { MountPgnPanel } from './pgn-panel.js';
import { Renderer, RenderHooks } from './render.js';
import { MountReviewPanel } from './review-panel.js';
import { BindSettings } from './settings.js';
import { LinkHistory } from './share-link.js';
import { NewState, Shown } from './state.js';
import { StudyView } from './study-view.js';
import { Transition } from './transition.js';

const $ = (id) => document.getElementById(id);

const state = NewState();
let session = null;

// Every change of the page goes through here.
function Dispatch(action) {
    Transition(state, action, Dispatch);
    session?.sync(state);
    renderer.render(state);
}

const renderer = new Renderer({
    board: new BoardView($('board'), {
        onMove: (uci) => Dispatch({ type: 'board-move', uci }),
        onDraw: (shapes) => Dispatch({ type: 'draw', node: Shown(state).id, shapes }),
        onSquare: (square) => Dispatch({ type: 'editor-square', square }),
    }),
    evalBar: new EvalBar($('eval-bar')),
    moveTree: new MoveTreeView($('moves'), (node) => Dispatch({ type: 'go', node })),
    pgn: MountPgnPanel($('pgn-panel'), { dispatch: Dispatch, getState: () => state }),
    review: MountReviewPanel($('review-panel'), Dispatch),
});

MountEditorPanel($('editor-panel'), Dispatch);
const study = new StudyView(new LinkHistory((hash) => Dispatch({ type: 'link', hash })));
RenderHooks.push((current, shown) => study.render(current, shown));

FillLevels($('level'));
BindSettings(state.settings, (key, value) => Dispatch({ type: 'setting', key, value }));
BindInput(Dispatch, () => state);
// An address with a link opens its game once the engine can check its position.
if (location.hash) Dispatch({ type: 'link', hash: location.hash });
renderer.render(state);

startEngine({
    onLine: (line) => Dispatch({ type: 'engine-line', line }),
}).then((engine) => {
    session = new EngineSession(engine, Dispatch);
    Dispatch({ type: 'engine-ready', name: engine.name });
    // Once the engine is loaded, so that the worker's copies come from the browser's cache.
    KeepForOffline();
    LoadOpenings().then((table) => Dispatch({ type: 'openings-loaded', table }),
        (error) => Dispatch({ type: 'openings-failed', message: error.message }));
}, (error) => Dispatch({ type: 'engine-failed', message: error.message }));
