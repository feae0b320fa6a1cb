// web/src/engine-session.js: the one owner of the engine. After each change of the state it
// picks the one task the engine should have by a fixed rule — a position to check first, then
// the review, then the engine's move in a game, then the analysis of the shown position — and
// starts it if it is not the one running, stopping the other. What a task finds comes back as
// an action, marked with the task, so that what a replaced task says changes nothing.
import { PositionRefused } from 'kelvara';
import { MoveLimits } from './play.js';
import { CancelToken, GamePositions, ReviewPositions } from 'kelvara/review';
import { Turn } from './rules.js';
import { DeepeningLines } from './several-lines.js';

// The task the state asks of the engine, with the key that tells one task from another (node
// numbers start again in each tree).
function WantedTask(state) {
    const tree = state.game.tree;
    if (state.check) return { kind: 'check', key: `check ${state.check.id}`, id: state.check.id, fen: state.check.fen };
    const review = state.review;
    if (state.mode === 'review' && review?.running && !review.cancelled) return { kind: 'review', key: `review ${review.key}`, review };
    if (state.mode === 'game') {
        const at = tree.node(state.play.at);
        if (Turn(at.fen) === state.play.person) return null;
        return { kind: 'engine-move', key: `move ${tree.serial} ${at.id}`, node: at.id, position: Position(tree, at) };
    }
    const analysis = state.analysis;
    if (state.mode === 'analysis' && analysis.searching && !analysis.stopping) {
        const node = tree.node(analysis.node);
        const lines = Number(state.settings.lines) || 1;
        return { kind: 'analysis', key: `analysis ${tree.serial} ${node.id} ${lines}`, node: node.id, lines, position: Position(tree, node) };
    }
    return null;
}

// The node's position as the engine gets it: the start and the moves, so that it knows the
// repetitions.
function Position(tree, node) {
    return { fen: tree.startFen, moves: tree.moves(node) };
}

export class EngineSession {
    constructor(engine, dispatch) {
        this.engine = engine;
        this.dispatch = dispatch;
        this.running = null;
        this.queued = 0;
        engine.onError((error) => dispatch({ type: 'engine-error', message: error.message }));
    }

    // Follows the state once the changes of the running event are done: holding a key down
    // through the moves starts one search, not one a move.
    sync(state) {
        this.state = state;
        if (!this.queued) this.queued = setTimeout(() => this.apply());
    }

    apply() {
        this.queued = 0;
        const task = WantedTask(this.state);
        if (task?.key === this.running?.key) return;
        this.end(this.running);
        this.running = task;
        if (task) this.start(task);
    }

    // Ends the task: what it answers after this is dropped, but for an analysis a person
    // stopped, whose answer is the point.
    end(task) {
        if (!task) return;
        const analysis = this.state.analysis;
        task.ended = !(task.kind === 'analysis' && analysis.stopping && analysis.node === task.node);
        task.token?.cancel();
        if (task.kind === 'analysis' || task.kind === 'engine-move') this.engine.stop();
    }

    current(task) {
        return this.running === task;
    }

    // Starts the task; its answer reaches the state as an action.
    async start(task) {
        const { engine, dispatch } = this;
        const done = () => {
            if (this.current(task)) this.running = null;
        };
        const report = (action) => {
            if (!task.ended) dispatch(action);
        };
        if (task.kind === 'check') {
            try {
                await engine.setPosition(task.fen);
                done();
                report({ type: 'position-accepted', id: task.id });
            } catch (error) {
                done();
                report(error instanceof PositionRefused
                    ? { type: 'position-refused', id: task.id, reason: error.reason.replace(/^position ignored: /, '') }
                    : { type: 'engine-error', message: error.message });
            }
        } else if (task.kind === 'review') {
            task.token = CancelToken();
            const { review } = task;
            const positions = GamePositions(review.startFen, review.moves);
            let error = '';
            try {
                await ReviewPositions(engine, positions, review.limits, {
                    token: task.token,
                    onProgress: ({ evaluation, bestMove }) => dispatch({ type: 'review-progress', key: review.key, evaluation, bestMove }),
                });
            } catch (failure) {
                error = failure.message;
            }
            done();
            dispatch({ type: 'review-end', key: review.key, error, at: performance.now() });
        } else if (task.kind === 'engine-move') {
            try {
                const result = await engine.analyse(task.position, MoveLimits(this.state.play));
                done();
                report({ type: 'engine-move', node: task.node, uci: result.bestMove });
            } catch (error) {
                done();
                report({ type: 'engine-error', message: error.message });
            }
        } else {
            try {
                // Several lines come a depth at a time, each depth's once all of them are ranked.
                const result = task.lines > 1
                    ? await DeepeningLines(engine, task.position, task.lines, (lines, depth) => {
                        dispatch({ type: 'analysis-lines', node: task.node, lines, depth });
                    }, () => !this.current(task))
                    : await engine.analyse(task.position, { infinite: true }, (info) => {
                        if (this.current(task)) dispatch({ type: 'analysis-info', node: task.node, info });
                    });
                done();
                report({ type: 'analysis-stopped', node: task.node, result: result ?? {}, at: performance.now() });
            } catch (error) {
                done();
                report({ type: 'analysis-failed', node: task.node, message: error.message });
            }
        }
    }
}
