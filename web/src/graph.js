// web/src/graph.js: the evaluation graph of a reviewed game as SVG: White's expected score
// along the game, the area under the curve White's share; a dot on each move classed, a line at
// the position shown, and one column per position that a click takes to it (data-index).
import { WinPercent } from 'kelvara/review';

export const GraphWidth = 600;
export const GraphHeight = 120;
// The dots' colours where no style sheet gives them.
const MarkColours = { inaccuracy: '#e0b000', mistake: '#e67e22', blunder: '#d62c1a' };

// The x of each of count positions, the first at the left edge and the last at the right.
export function PointX(index, count) {
    return count > 1 ? (index * GraphWidth) / (count - 1) : GraphWidth / 2;
}

// count: the positions of the game, evaluated or not yet; evaluations: per position, from
// White's side, null where there is none; kinds: per move (the move into position i + 1), its
// class or ''; labels: per position, the column's title; current: the position shown.
export function GraphSvg({ count, evaluations, kinds = [], labels = [], current = -1 }) {
    const y = (evaluation) => Round(GraphHeight * (1 - WinPercent(evaluation) / 100));
    const points = [];
    evaluations.forEach((evaluation, i) => {
        if (evaluation) points.push({ i, x: Round(PointX(i, count)), y: y(evaluation) });
    });
    const parts = [
        `<svg class="eval-graph" viewBox="0 0 ${GraphWidth} ${GraphHeight}" role="img" ` +
            `aria-label="Evaluation graph: White's expected score along the game">`,
        `<rect class="graph-black" width="${GraphWidth}" height="${GraphHeight}" fill="#4a4a4a"/>`,
    ];
    if (points.length) {
        const line = points.map((point) => `${point.x},${point.y}`).join(' ');
        const area = `${points[0].x},${GraphHeight} ${line} ${points.at(-1).x},${GraphHeight}`;
        parts.push(`<polygon class="graph-white" points="${area}" fill="#f2f2f2"/>`);
        parts.push(`<polyline class="graph-line" points="${line}" fill="none" stroke="#888" stroke-width="1.5"/>`);
    }
    parts.push(`<line class="graph-mid" x1="0" y1="${GraphHeight / 2}" x2="${GraphWidth}" y2="${GraphHeight / 2}" ` +
        'stroke="#999" stroke-dasharray="4 4"/>');
    if (current >= 0 && current < count) {
        const x = Round(PointX(current, count));
        parts.push(`<line class="graph-current" x1="${x}" y1="0" x2="${x}" y2="${GraphHeight}" stroke="#2a7ae2" stroke-width="2"/>`);
    }
    for (const point of points) {
        const kind = kinds[point.i - 1];
        if (kind) parts.push(`<circle class="graph-mark ${kind}" cx="${point.x}" cy="${point.y}" r="4" fill="${MarkColours[kind]}"/>`);
    }
    // The columns split the width halfway between neighbouring positions.
    for (let i = 0; i < count; ++i) {
        const left = i === 0 ? 0 : Round((PointX(i - 1, count) + PointX(i, count)) / 2);
        const right = i === count - 1 ? GraphWidth : Round((PointX(i, count) + PointX(i + 1, count)) / 2);
        const title = labels[i] ? `<title>${Escape(labels[i])}</title>` : '';
        parts.push(`<rect class="graph-column" data-index="${i}" x="${left}" y="0" width="${Round(right - left)}" ` +
            `height="${GraphHeight}" fill="transparent">${title}</rect>`);
    }
    parts.push('</svg>');
    return parts.join('');
}

function Round(value) {
    return Math.round(value * 100) / 100;
}

function Escape(text) {
    return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}
