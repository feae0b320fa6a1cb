// web/test/shapes.test.mjs: a drawing on the board becomes a comment's [%cal]/[%csl] and comes
// back the same, in all four colours, while the page's own arrows and markers stay out of it.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { makeComment, parseComment } from 'chessops/pgn';
import { ARROW_TYPE as PageArrows } from 'cm-chessboard/src/extensions/arrows/Arrows.js';
import { MARKER_TYPE as PageMarkers } from 'cm-chessboard/src/extensions/markers/Markers.js';
import { ARROW_TYPE, MARKER_TYPE } from 'cm-chessboard/src/extensions/right-click-annotator/RightClickAnnotator.js';
import { AnnotationsOfShapes, SameShapes, ShapesOfAnnotations } from '../src/shapes.js';

test('a drawing of each colour goes into a comment and comes back as it was', () => {
    const drawing = {
        arrows: [
            { type: ARROW_TYPE.success, from: 'e2', to: 'e4' },
            { type: ARROW_TYPE.info, from: 'g1', to: 'f3' },
            { type: ARROW_TYPE.danger, from: 'd8', to: 'h4' },
            { type: ARROW_TYPE.warning, from: 'a7', to: 'a5' },
            // The best move's arrow and the last move's square are the page's, not the person's.
            { type: PageArrows.info, from: 'c2', to: 'c4' },
        ],
        markers: [
            { type: MARKER_TYPE.danger, square: 'f7' },
            { type: MARKER_TYPE.warning, square: 'h8' },
            { type: PageMarkers.square, square: 'e4' },
        ],
    };
    const shapes = ShapesOfAnnotations(drawing);
    const comment = makeComment({ text: 'the plan', shapes });
    assert.equal(comment, 'the plan [%csl Rf7,Yh8] [%cal Ge2e4,Bg1f3,Rd8h4,Ya7a5]');
    const read = parseComment(comment);
    assert.equal(read.text, 'the plan');
    assert.ok(SameShapes(read.shapes, shapes));
    const back = AnnotationsOfShapes(read.shapes);
    assert.deepEqual(back.arrows, drawing.arrows.slice(0, 4));
    assert.deepEqual(back.markers, drawing.markers.slice(0, 2));
});

test('the same drawing in another order is the same; another colour or square is not', () => {
    const shapes = parseComment('[%cal Ge2e4,Rd7d5] [%csl Bd4]').shapes;
    assert.ok(SameShapes(shapes, [...shapes].reverse()));
    assert.ok(!SameShapes(shapes, parseComment('[%cal Ge2e4,Gd7d5] [%csl Bd4]').shapes));
    assert.ok(!SameShapes(shapes, parseComment('[%cal Ge2e4,Rd7d5]').shapes));
    assert.ok(SameShapes([], undefined));
});
