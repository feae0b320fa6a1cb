// web/src/shapes.js: the arrows and circles a person draws on the board, in the two forms they
// take: the board's right-click annotator's arrows and markers, and the shapes of a PGN comment
// ([%cal], [%csl]) as chessops reads and writes them. A circle is a shape from a square to itself.
import { makeSquare, parseSquare } from 'chessops/util';
import { ARROW_TYPE, MARKER_TYPE } from 'cm-chessboard/src/extensions/right-click-annotator/RightClickAnnotator.js';

// The comment's four colours by the annotator's kinds: a plain right-click draws green, with
// Alt blue, with Shift red, with both yellow.
const Kinds = { green: 'success', blue: 'info', red: 'danger', yellow: 'warning' };
const Colours = Object.fromEntries(Object.entries(Kinds).map(([colour, kind]) => [kind, colour]));
const KindOf = (types, type) => Object.keys(types).find((kind) => types[kind] === type);

// The annotator's drawing ({ arrows, markers } as the board gives them) as comment shapes.
// Arrows and markers of other kinds (the best move, the last move) are not the person's and
// stay out.
export function ShapesOfAnnotations({ arrows = [], markers = [] }) {
    const shapes = [];
    for (const arrow of arrows) {
        const kind = KindOf(ARROW_TYPE, arrow.type);
        if (kind) shapes.push({ color: Colours[kind], from: parseSquare(arrow.from), to: parseSquare(arrow.to) });
    }
    for (const marker of markers) {
        const kind = KindOf(MARKER_TYPE, marker.type);
        if (kind) shapes.push({ color: Colours[kind], from: parseSquare(marker.square), to: parseSquare(marker.square) });
    }
    return shapes;
}

// The comment shapes as the annotator's drawing, for its setAnnotations().
export function AnnotationsOfShapes(shapes = []) {
    const arrows = [];
    const markers = [];
    for (const { color, from, to } of shapes) {
        const kind = Kinds[color];
        if (from === to) markers.push({ type: MARKER_TYPE[kind], square: makeSquare(from) });
        else arrows.push({ type: ARROW_TYPE[kind], from: makeSquare(from), to: makeSquare(to) });
    }
    return { arrows, markers };
}

// The drawing as one text, the same in whatever order it was made.
export function ShapesKey(shapes = []) {
    return shapes.map(({ color, from, to }) => `${color}${from}-${to}`).sort().join(' ');
}

// The same drawing, in whatever order it was made.
export function SameShapes(one = [], two = []) {
    return ShapesKey(one) === ShapesKey(two);
}
