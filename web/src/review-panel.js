// web/src/review-panel.js: the review panel: the search for each position chosen and a review
// of the game's main line asked for or cancelled; rendered from the review's piece of the state,
// its progress, its evaluation graph (a click goes to the position; a game's own [%eval]s make
// one without a review), what it says of the shown move, the summary per side and the key
// moments (a click shows the move). The marks on the moves are the move list's.
import { ClassifyGame, CpCap, CurveSlope, DefaultLimits, Thresholds } from 'kelvara/review';
import { ScoreText } from './eval-bar.js';
import { GraphSvg } from './graph.js';
import { MoveLabel, SanOf, Turn } from './rules.js';
import { RenderSummary } from './summary-view.js';

// The searches a person can choose: the input's label, its default and bounds, and the
// engine's limit it makes.
const Kinds = {
    nodes: { label: 'Nodes a position', value: DefaultLimits.nodes, min: 1000, max: 100000000, step: 1000,
        limits: (value) => ({ nodes: Math.round(value) }), text: (value) => `${value.toLocaleString('en')} nodes` },
    depth: { label: 'Depth', value: 10, min: 1, max: 40, step: 1,
        limits: (value) => ({ depth: Math.round(value) }), text: (value) => `depth ${value}` },
    time: { label: 'Seconds a position', value: 0.5, min: 0.05, max: 60, step: 0.05,
        limits: (value) => ({ movetime: Math.round(value * 1000) }), text: (value) => `${value} s` },
};

const Markup = `
  <h2 id="review-heading">Review</h2>
  <div class="row">
    <label>Search <select id="review-kind">
      <option value="nodes">nodes</option><option value="depth">depth</option><option value="time">time</option>
    </select></label>
    <label><span id="review-amount-label"></span> <input id="review-amount" type="number"></label>
  </div>
  <div class="row">
    <button id="review-start" type="button" disabled>Review the game</button>
    <button id="review-cancel" type="button" disabled>Cancel</button>
  </div>
  <div class="row" id="review-progress-row" hidden>
    <progress id="review-progress" max="1" value="0" aria-label="Review progress"></progress>
    <span id="review-count"></span>
  </div>
  <p id="review-status" role="status"></p>
  <div id="review-graph"></div>
  <p id="review-move"></p>
  <table id="review-summary" hidden>
    <thead><tr><td></td><th scope="col">White</th><th scope="col">Black</th></tr></thead>
    <tbody></tbody>
  </table>
  <ol id="key-moments" aria-label="Key moments" hidden></ol>
  <details id="review-help">
    <summary>How the review works</summary>
    <p>Kelvara searches every position of the game, one after the other, and each move is judged
    by what it cost its side in expected score: the points in a hundred that the side could
    expect from the position, from the engine's evaluation in centipawns (cp) from that side,
    <code>win% = 50 + 50 × (2 / (1 + e<sup>−${CurveSlope} × cp</sup>) − 1)</code>, with cp held within
    ±${CpCap} and a mate counted as ${CpCap} (for the side that mates) or −${CpCap}. A level position is 50,
    a pawn up about 59.</p>
    <p>A move that loses ${Thresholds[2].least} points or more is an inaccuracy (?!),
    ${Thresholds[1].least} or more a mistake (?), ${Thresholds[0].least} or more a blunder (??).
    The engine's own choice is never marked. The average centipawn loss of a side is over its
    moves, with the same cap; its accuracy, from 0 to 100, comes from the expected score each
    move lost, as the big chess sites give it.</p>
    <p>By default each position gets a search of a fixed number of nodes,
    ${DefaultLimits.nodes.toLocaleString('en')}, from an empty table. Kelvara's searches
    visit the same nodes in every build: the WebAssembly engine in this page prints the very
    lines of the native program. So the same game reviewed at the same number of nodes gets the
    same graph and the same marks on any machine and in any browser. A depth a position also
    gives the same on every machine; a time a position does not, since how far a search gets in
    a time depends on the machine and what else it runs.</p>
  </details>`;

// Mounts the panel; its buttons and the graph report through dispatch.
export function MountReviewPanel(root, dispatch) {
    root.innerHTML = Markup;
    root.setAttribute('aria-labelledby', 'review-heading');
    root.hidden = false;
    const $ = (id) => root.querySelector(`#${id}`);
    const kind = () => Kinds[$('review-kind').value];
    const showKind = () => {
        const chosen = kind();
        $('review-amount-label').textContent = chosen.label;
        Object.assign($('review-amount'), { min: chosen.min, max: chosen.max, step: chosen.step, value: chosen.value });
    };
    $('review-kind').addEventListener('change', showKind);
    showKind();
    $('review-start').addEventListener('click', () => {
        const amount = Number($('review-amount').value);
        const chosen = kind();
        if (!(amount >= chosen.min && amount <= chosen.max)) {
            dispatch({ type: 'message', text: `${chosen.label}: from ${chosen.min} to ${chosen.max}` });
            return;
        }
        dispatch({ type: 'review-start', limits: chosen.limits(amount), text: chosen.text(amount), at: performance.now() });
    });
    $('review-cancel').addEventListener('click', () => dispatch({ type: 'review-cancel' }));
    for (const id of ['review-graph', 'key-moments']) {
        $(id).addEventListener('click', (event) => {
            const target = event.target.closest('[data-index]');
            if (target) dispatch({ type: 'go-main', index: Number(target.dataset.index) });
        });
    }
    return new ReviewView(root);
}

// The classes of the review's moves as far as it went, with the summary once it is done.
export function ReviewClasses(review) {
    return review && ClassifyGame(review.evaluations, Turn(review.startFen),
        { moves: review.moves, bestMoves: review.bestMoves });
}

class ReviewView {
    constructor(root) {
        this.root = root;
        this.$ = (id) => root.querySelector(`#${id}`);
        // The text written where it changed, so that what watches the page sees real changes.
        this.text = (id, text) => {
            if (this.$(id).textContent !== text) this.$(id).textContent = text;
        };
    }

    // review: the state's review or null; classes: ReviewClasses(review); line: the main line's
    // nodes from the root; shown: the index on it of the shown node, -1 when off it; stored:
    // the evaluations the game's comments give, per position of the line, or null.
    render({ review, classes, line, shown, canStart, stored }) {
        const $ = this.$;
        $('review-start').disabled = !canStart;
        $('review-cancel').disabled = !review?.running;
        if (review) this.root.dataset.review = review.running ? 'running' : review.outcome;
        else delete this.root.dataset.review;
        $('review-progress-row').hidden = !review;
        this.text('review-status', review?.status ?? '');
        if (!review) {
            if (stored) $('review-graph').innerHTML = GraphSvg({ count: line.length, evaluations: stored, current: shown });
            else $('review-graph').replaceChildren();
            this.text('review-move', '');
            this.summary(null, line);
            return;
        }
        const done = review.evaluations.length;
        $('review-progress').max = review.count;
        $('review-progress').value = done;
        this.text('review-count', `${done} of ${review.count} positions`);
        const kinds = classes.moves.map((move) => move?.kind ?? '');
        const labels = Array.from({ length: review.count }, (_, i) => PositionLabel(line, i, review, classes));
        $('review-graph').innerHTML = GraphSvg({ count: review.count, evaluations: review.evaluations, kinds, labels, current: shown });
        this.text('review-move', shown < 0 ? '' : ShownMove(line, shown, review, classes));
        this.summary(review.done ? classes : null, line);
    }

    summary(classes, line) {
        RenderSummary(this.$('review-summary'), this.$('key-moments'), classes,
            (index) => `${MoveLabel(line[index].ply)} ${line[index].san}`);
    }
}

// What the review says of the move into the shown position: "22… g5??: a blunder, 45 points
// of expected score lost (+0.10 → +6.80); Rd7 was best."
function ShownMove(line, index, review, classes) {
    const move = classes.moves[index - 1];
    if (!move?.kind) return PositionLabel(line, index, review, classes);
    const [before, after] = review.evaluations.slice(index - 1, index + 1).map(EvaluationText);
    const best = SanOf(line[index - 1].fen, review.bestMoves[index - 1]);
    return `${MoveName(line, index, classes)}: ${move.kind === 'inaccuracy' ? 'an' : 'a'} ${move.kind}, ` +
        `${Math.round(move.loss)} points of expected score lost (${before} → ${after})` +
        (best ? `; ${best} was best.` : '.');
}

// "12. Nf3?!: +0.35" for a column of the graph.
function PositionLabel(line, index, review, classes) {
    const evaluation = review.evaluations[index];
    return `${MoveName(line, index, classes)}: ${evaluation ? EvaluationText(evaluation) : '…'}`;
}

// "12. Nf3?!", or "Start" for the starting position.
function MoveName(line, index, classes) {
    if (index === 0) return 'Start';
    const node = line[index];
    return `${MoveLabel(node.ply)} ${node.san}${classes.moves[index - 1]?.mark ?? ''}`;
}

export function EvaluationText(evaluation) {
    return evaluation.winner ? 'checkmate' : ScoreText(evaluation);
}
