// web/src/tree.js: the game as a tree of moves: its starting position, and after each position
// the moves played from it, the first the main line and the others its variations, each with its
// comments, NAGs and the PGN's commands in them. It knows the rules only through rules.js.
import { LineEnd, MoveOfUci, PlyOf, ReadPosition, StartFen } from './rules.js';

// A node of the tree: the root (the starting position, no move) or a move with the position
// after it. `comments` follow the move, `startingComments` come before it (the root's are the
// game's); each is the PGN comment's text as read, commands ([%eval], [%clk], [%csl], [%cal])
// and all, so that a game is written back as it came.
function NewNode(tree, parent, move) {
    const node = {
        id: ++tree.count,
        parent,
        ply: parent ? parent.ply + 1 : PlyOf(move.fen),
        uci: move.uci ?? '',
        san: move.san ?? '',
        capture: move.capture ?? false,
        fen: move.fen,
        children: [],
        comments: [],
        startingComments: [],
        nags: [],
    };
    tree.nodes.set(node.id, node);
    return node;
}

// Each tree's number, so that a view can tell one tree from another whose nodes have the same
// numbers.
let trees = 0;

export class GameTree {
    // A tree of one position, a FEN the rules accept (the start by default).
    constructor(startFen = StartFen) {
        this.serial = ++trees;
        this.count = 0;
        this.nodes = new Map();
        const read = ReadPosition(startFen);
        if (read.error) throw new Error(`not a position: ${read.error}`);
        this.root = NewNode(this, null, { fen: read.fen });
    }

    get startFen() {
        return this.root.fen;
    }

    node(id) {
        return this.nodes.get(id);
    }

    // The move of the UCI text after the node: the child that has it already, else a new one,
    // the node's main line if it has none yet, else its last variation. Null if not legal.
    play(node, uci) {
        return node.children.find((child) => child.uci === uci) ?? this.add(node, uci);
    }

    // The move of the UCI text after the node as a new child, even where one has it already
    // (a PGN may give the same move twice, each with its own comments). Null if not legal.
    add(node, uci) {
        const move = MoveOfUci(node.fen, uci);
        if (!move) return null;
        const child = NewNode(this, node, move);
        node.children.push(child);
        return child;
    }

    // The nodes from the root to the node, both included.
    path(node) {
        const nodes = [];
        for (let at = node; at; at = at.parent) nodes.push(at);
        return nodes.reverse();
    }

    // The line the node is on: its path and then the main line on from it.
    line(node) {
        const nodes = this.path(node);
        for (let at = node; at.children.length; at = at.children[0]) nodes.push(at.children[0]);
        return nodes;
    }

    // The moves (UCI) from the start to the node.
    moves(node) {
        return this.path(node).slice(1).map((at) => at.uci);
    }

    // What the main line is: its starting position and moves, as one text.
    mainLineKey() {
        return [this.startFen, ...this.moves(this.line(this.root).at(-1))].join(' ');
    }

    // How the line to the node ends by the rules, or null.
    end(node) {
        return LineEnd(this.path(node).map((at) => at.fen));
    }

    // The node's line one step up: it takes its parent's main line at the nearest branch. True
    // if it moved.
    promote(node) {
        for (let at = node; at.parent; at = at.parent) {
            const siblings = at.parent.children;
            const index = siblings.indexOf(at);
            if (index > 0) {
                [siblings[index - 1], siblings[index]] = [siblings[index], siblings[index - 1]];
                return true;
            }
        }
        return false;
    }

    // The node's line becomes the game's main line.
    makeMainLine(node) {
        for (let at = node; at.parent; at = at.parent) {
            const siblings = at.parent.children;
            siblings.unshift(...siblings.splice(siblings.indexOf(at), 1));
        }
    }

    // Removes the node and all that follows it; returns its parent.
    remove(node) {
        const parent = node.parent;
        if (!parent) return node;
        parent.children.splice(parent.children.indexOf(node), 1);
        const drop = (at) => {
            this.nodes.delete(at.id);
            at.children.forEach(drop);
        };
        drop(node);
        return parent;
    }

    // Whether the node is on the main line.
    onMainLine(node) {
        for (let at = node; at.parent; at = at.parent) if (at.parent.children[0] !== at) return false;
        return true;
    }
}
