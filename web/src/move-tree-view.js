// web/src/move-tree-view.js: the game's tree as the move list: the main line as numbered moves,
// each of its variations an indented block under the move it replaces, variations within them
// in brackets; comments, NAGs and the review's marks and evaluations beside the moves. Each move
// is a button that reports its node; the shown one is marked.
import { Commands, NagMarks } from './pgn.js';
import { EvaluationText } from './review-panel.js';
import { MoveLabel, PgnMoveLabel } from './rules.js';

// What the NAGs past the move marks say, as PGN numbers them.
const NagWords = { 10: '=', 13: '∞', 14: '⩲', 15: '⩱', 16: '±', 17: '∓', 18: '+−', 19: '−+', 22: '⨀', 32: '⟳', 36: '→', 40: '↑', 132: '⇆', 146: 'N' };

export class MoveTreeView {
    // onSelect(node id) when a person picks a move.
    constructor(element, onSelect) {
        this.element = element;
        element.addEventListener('click', (event) => {
            const button = event.target.closest('button[data-node]');
            if (button) onSelect(Number(button.dataset.node));
        });
    }

    // marks(node): { mark, kind, score } of the review for a main-line move, or null.
    render(tree, shown, marks) {
        const list = document.createElement('div');
        list.className = 'move-tree';
        if (tree.root.comments.length) list.append(Comment(tree.root.comments));
        this.shown = shown;
        this.marks = marks;
        this.line(list, tree.root, true);
        this.element.replaceChildren(list);
        this.element.querySelector('[aria-current]')?.scrollIntoView({ block: 'nearest' });
    }

    // The line on from the node: each move, then the variations beside it, then on.
    line(container, node, main) {
        let numbered = true;
        for (let at = node; at.children.length; at = at.children[0]) {
            const [next, ...variations] = at.children;
            numbered = this.move(container, next, numbered, main);
            for (const variation of variations) {
                const block = document.createElement(main ? 'div' : 'span');
                block.className = main ? 'variation' : 'variation inline';
                this.move(block, variation, true, false);
                this.line(block, variation, false);
                container.append(block);
                numbered = true;
            }
        }
    }

    // Writes the move; true if the next one needs its number.
    move(container, node, numbered, main) {
        const white = node.ply % 2 === 1;
        if (node.startingComments.length) container.append(Comment(node.startingComments));
        if (white || numbered || node.startingComments.length) {
            const number = container.appendChild(document.createElement('span'));
            number.className = 'move-number';
            number.textContent = PgnMoveLabel(node.ply);
        }
        const button = container.appendChild(document.createElement('button'));
        button.type = 'button';
        button.className = 'move';
        button.dataset.node = node.id;
        button.dataset.index = node.ply;
        button.textContent = node.san;
        const nags = node.nags.map((nag) => NagMarks[nag] ?? NagWords[nag] ?? `$${nag}`).join('');
        if (nags) button.appendChild(document.createElement('span')).className = 'nag';
        if (nags) button.lastChild.textContent = nags;
        const review = main ? this.marks(node) : null;
        let label = `${MoveLabel(node.ply)} ${node.san}${nags}`;
        if (review?.mark) {
            const mark = button.appendChild(document.createElement('span'));
            mark.className = `move-mark ${review.kind}`;
            mark.textContent = review.mark;
            mark.title = review.kind;
            button.dataset.mark = review.mark;
            label += `, ${review.kind}`;
        }
        button.setAttribute('aria-label', label);
        if (node.id === this.shown) button.setAttribute('aria-current', 'true');
        if (review?.score) {
            const score = container.appendChild(document.createElement('span'));
            score.className = 'move-eval';
            score.textContent = EvaluationText(review.score);
        }
        if (node.comments.length) container.append(Comment(node.comments));
        return node.comments.length > 0 || node.nags.length > 0;
    }
}

// The comments' text, the commands in them left to the board and the graph.
function Comment(comments) {
    const span = document.createElement('span');
    span.className = 'comment';
    span.textContent = (Commands(comments).text ?? []).join(' ');
    return span.textContent ? span : document.createTextNode('');
}
