// web/src/review-panel.js: the review panel: the search for each position chosen, a review of
// the page's game run with its progress and a Cancel, then its evaluation graph (a click goes
// to the position), the marks of the moves in the move list and the summary per side.
import { CancelToken, ClassifyGame, CpCap, CurveSlope, DefaultLimits, GamePositions, ReviewPositions, Thresholds } from 'kelvara/review';
import { GraphSvg } from './graph.js';
import { EvalText, SanOf } from './pgn.js';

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
// The rows of the summary, by the fields of a side's summary.
const SummaryRows = [
    { key: 'inaccuracy', label: 'Inaccuracies ?!' },
    { key: 'mistake', label: 'Mistakes ?' },
    { key: 'blunder', label: 'Blunders ??' },
    { key: 'averageCpLoss', label: 'Average centipawn loss' },
    { key: 'accuracy', label: 'Accuracy' },
];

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

// game: the page's game; engine: the started engine; movesElement: the move list, whose moves
// (buttons with data-index) get their marks; goTo(index) shows a position of the game;
// running(true | false) when a review starts and ends, so that the page's own analysis leaves
// the engine to it meanwhile.
export function MountReviewPanel(root, { game, engine, movesElement, goTo, running = () => {} }) {
    root.innerHTML = Markup;
    root.setAttribute('aria-labelledby', 'review-heading');
    root.hidden = false;
    const $ = (id) => root.querySelector(`#${id}`);
    // The review of the game as it was when it started; dropped when the game's moves change.
    let review = null;
    let token = null;

    const kind = () => Kinds[$('review-kind').value];
    const showKind = () => {
        const chosen = kind();
        $('review-amount-label').textContent = chosen.label;
        Object.assign($('review-amount'), { min: chosen.min, max: chosen.max, step: chosen.step, value: chosen.value });
    };
    $('review-kind').addEventListener('change', showKind);
    showKind();

    $('review-start').addEventListener('click', Start);
    $('review-cancel').addEventListener('click', () => token?.cancel());
    $('review-graph').addEventListener('click', (event) => {
        const column = event.target.closest('[data-index]');
        if (column) goTo(Number(column.dataset.index));
    });
    game.onChange(() => {
        if (review && review.key !== GameKey(game)) Drop();
        ShowButtons();
        ShowReview();
    });
    // The move list is drawn anew on each change: its marks go on each time.
    new MutationObserver(() => MarkMoves()).observe(movesElement, { childList: true });
    ShowButtons();

    async function Start() {
        const amount = Number($('review-amount').value);
        const chosen = kind();
        if (!(amount >= chosen.min && amount <= chosen.max)) {
            Say(`${chosen.label}: from ${chosen.min} to ${chosen.max}`);
            return;
        }
        const moves = game.moves.map((move) => move.uci);
        const positions = GamePositions(game.startFen, moves);
        review = {
            key: GameKey(game),
            count: positions.length,
            firstTurn: game.startFen.split(' ')[1],
            moves,
            evaluations: [],
            bestMoves: [],
            classes: null,
            done: false,
        };
        const mine = review;
        token = CancelToken();
        root.dataset.review = 'running';
        $('review-progress-row').hidden = false;
        ShowProgress(0);
        Say(`Reviewing at ${chosen.text(amount)} a position…`);
        ShowButtons();
        running(true);
        const startedAt = performance.now();
        let outcome;
        try {
            outcome = await ReviewPositions(engine, positions, chosen.limits(amount), {
                token,
                onProgress({ done, evaluation, bestMove }) {
                    mine.evaluations.push(evaluation);
                    mine.bestMoves.push(bestMove);
                    ShowProgress(done);
                    ShowReview();
                },
            });
        } catch (error) {
            outcome = { error };
        }
        token = null;
        running(false);
        ShowButtons();
        if (review !== mine) return;  // the game changed meanwhile
        const seconds = ((performance.now() - startedAt) / 1000).toFixed(1);
        mine.done = true;
        mine.classes = Classes(mine);
        if (outcome.error) {
            root.dataset.review = 'failed';
            Say(`The review stopped: ${outcome.error.message}`);
        } else if (outcome.complete) {
            root.dataset.review = 'done';
            Say(`Reviewed ${positions.length} positions at ${chosen.text(amount)} each in ${seconds} s`);
        } else {
            root.dataset.review = 'cancelled';
            Say(`Cancelled after ${mine.evaluations.length} of ${positions.length} positions`);
        }
        ShowReview();
    }

    function Drop() {
        token?.cancel();
        review = null;
        delete root.dataset.review;
        $('review-progress-row').hidden = true;
        Say('');
    }

    function ShowButtons() {
        $('review-start').disabled = Boolean(token) || game.length === 0;
        $('review-cancel').disabled = !token;
    }

    function ShowProgress(done) {
        $('review-progress').max = review.count;
        $('review-progress').value = done;
        $('review-count').textContent = `${done} of ${review.count} positions`;
    }

    function Say(text) {
        $('review-status').textContent = text;
    }

    function ShowReview() {
        const classes = review?.classes ?? (review && Classes(review));
        if (!review) {
            $('review-graph').replaceChildren();
        } else {
            const kinds = classes.moves.map((move) => move?.kind ?? '');
            const labels = Array.from({ length: review.count }, (_, i) => PositionLabel(game, i, review, classes));
            $('review-graph').innerHTML = GraphSvg({
                count: review.count, evaluations: review.evaluations, kinds, labels, current: game.index,
            });
        }
        $('review-move').textContent = review ? ShownMove(game, review, classes) : '';
        ShowSummary(review?.done ? classes : null);
        MarkMoves();
    }

    function ShowSummary(classes) {
        $('review-summary').hidden = !classes;
        const body = $('review-summary').tBodies[0];
        body.replaceChildren();
        if (!classes) return;
        for (const { key, label } of SummaryRows) {
            const row = body.insertRow();
            row.dataset.row = key;
            const header = row.appendChild(document.createElement('th'));
            header.scope = 'row';
            header.textContent = label;
            for (const side of ['w', 'b']) row.insertCell().textContent = String(classes.sides[side][key]);
        }
    }

    // Each classed move of the list gets its mark after its notation, and its label says the
    // class.
    function MarkMoves() {
        const moves = review?.done ? review.classes.moves : [];
        for (const button of movesElement.querySelectorAll('button[data-index]')) {
            button.querySelector('.move-mark')?.remove();
            delete button.dataset.mark;
            const label = (button.dataset.plainLabel ??= button.getAttribute('aria-label') ?? button.textContent);
            const move = moves[Number(button.dataset.index) - 1];
            button.setAttribute('aria-label', move?.kind ? `${label}, ${move.kind}` : label);
            if (!move?.kind) continue;
            const mark = button.appendChild(document.createElement('span'));
            mark.className = `move-mark ${move.kind}`;
            mark.textContent = move.mark;
            mark.title = move.kind;
            button.dataset.mark = move.mark;
        }
    }

    return {
        cancel() {
            token?.cancel();
        },
        // The review as PGN writes it, while it is of the game as it is now.
        review() {
            if (!review?.done || review.key !== GameKey(game)) return null;
            return { evaluations: review.evaluations, moves: review.classes.moves, bestMoves: review.bestMoves };
        },
    };
}

function Classes(review) {
    return ClassifyGame(review.evaluations, review.firstTurn, { moves: review.moves, bestMoves: review.bestMoves });
}

// What a review is of: the starting position and the moves.
function GameKey(game) {
    return [game.startFen, ...game.moves.map((move) => move.uci)].join(' ');
}

// What the review says of the move into the shown position: "22… g5??: a blunder, 45 points
// of expected score lost (+0.10 → +6.80); Rd7 was best."
function ShownMove(game, review, classes) {
    const index = game.index;
    const move = classes.moves[index - 1];
    if (!move?.kind) return PositionLabel(game, index, review, classes);
    const [before, after] = review.evaluations.slice(index - 1, index + 1).map(ScoreText);
    const best = SanOf(game.fen(index - 1), review.bestMoves[index - 1]);
    return `${MoveName(game, index, classes)}: ${move.kind === 'inaccuracy' ? 'an' : 'a'} ${move.kind}, ` +
        `${Math.round(move.loss)} points of expected score lost (${before} → ${after})` +
        (best ? `; ${best} was best.` : '.');
}

// "12. Nf3?!: +0.35" for a column of the graph.
function PositionLabel(game, index, review, classes) {
    const evaluation = review.evaluations[index];
    return `${MoveName(game, index, classes)}: ${evaluation ? ScoreText(evaluation) : '…'}`;
}

// "12. Nf3?!", or "Start" for the starting position.
function MoveName(game, index, classes) {
    if (index === 0) return 'Start';
    return `${game.moveLabel(index)} ${game.moves[index - 1].san}${classes.moves[index - 1]?.mark ?? ''}`;
}

function ScoreText(evaluation) {
    if (evaluation.winner) return 'checkmate';
    const text = EvalText(evaluation);
    return evaluation.cp > 0 ? `+${text}` : text;
}
