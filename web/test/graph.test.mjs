// web/test/graph.test.mjs: the evaluation graph's drawing: the curve through the positions
// evaluated, the dots of the moves classed, the line at the position shown, and the columns a
// click goes by.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { GraphHeight, GraphSvg, GraphWidth, PointX } from '../src/graph.js';

// The attributes of each element with the tag given, in order.
function Elements(svg, tag) {
    return [...svg.matchAll(new RegExp(`<${tag}\\b([^>]*)>`, 'g'))].map((match) =>
        Object.fromEntries([...match[1].matchAll(/([\w-]+)="([^"]*)"/g)].map((pair) => [pair[1], pair[2]])));
}

test('the curve: level in the middle, White winning at the top, a gap left out', () => {
    const svg = GraphSvg({ count: 5, evaluations: [{ cp: 0 }, { mate: 2 }, null, { winner: 'b' }] });
    const [line] = Elements(svg, 'polyline');
    const points = line.points.split(' ').map((point) => point.split(',').map(Number));
    assert.deepEqual(points.map(([x]) => x), [0, 150, 450]);
    assert.equal(points[0][1], GraphHeight / 2);
    assert.ok(points[1][1] < 5 && points[2][1] > GraphHeight - 5, line.points);
    // White's area closes on the bottom edge under the curve.
    const [area] = Elements(svg, 'polygon');
    assert.equal(area.points, `0,${GraphHeight} ${line.points} 450,${GraphHeight}`);
    // Nothing evaluated yet: no curve, the columns still there.
    const empty = GraphSvg({ count: 3, evaluations: [] });
    assert.equal(Elements(empty, 'polyline').length, 0);
    assert.equal(Elements(empty, 'rect').filter((rect) => rect['data-index']).length, 3);
});

test('a dot on each move classed, at the position it led to, and a line at the position shown', () => {
    const evaluations = [{ cp: 0 }, { cp: 10 }, { cp: -300 }, { cp: -290 }];
    const svg = GraphSvg({ count: 4, evaluations, kinds: ['', 'blunder', 'inaccuracy'], current: 2 });
    const dots = Elements(svg, 'circle');
    assert.deepEqual(dots.map((dot) => [dot.class, Number(dot.cx)]),
        [['graph-mark blunder', 400], ['graph-mark inaccuracy', 600]]);
    const [current] = Elements(svg, 'line').filter((line) => line.class === 'graph-current');
    assert.equal(Number(current.x1), 400);
    assert.equal(Elements(GraphSvg({ count: 4, evaluations }), 'line').filter((line) => line.class === 'graph-current').length, 0);
});

test('the columns tile the width, each holding its own position, with its title', () => {
    for (const count of [1, 2, 7, 81]) {
        const labels = Array.from({ length: count }, (_, i) => `position ${i} <${i}>`);
        const svg = GraphSvg({ count, evaluations: [], labels });
        const columns = Elements(svg, 'rect').filter((rect) => rect['data-index'] !== undefined);
        assert.deepEqual(columns.map((column) => Number(column['data-index'])), [...Array(count).keys()]);
        let edge = 0;
        for (const [i, column] of columns.entries()) {
            const x = Number(column.x);
            const right = x + Number(column.width);
            assert.ok(Math.abs(x - edge) < 0.02, `column ${i} of ${count} starts at ${x}, not ${edge}`);
            assert.ok(x <= PointX(i, count) && PointX(i, count) <= right, `column ${i} of ${count}`);
            edge = right;
        }
        assert.ok(Math.abs(edge - GraphWidth) < 0.02, `the columns of ${count} end at ${edge}`);
        assert.match(svg, new RegExp(`<title>position ${count - 1} &lt;${count - 1}&gt;</title>`));
    }
});
