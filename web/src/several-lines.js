// web/src/several-lines.js: an analysis of several lines that goes deeper until it is stopped:
// the package ranks the lines of one depth at a time (each a search of its own), so the page
// asks for depth 1, 2, 3… and shows each depth's lines, best first, once all of them are in.

// Deeper than a page's analysis gets in any time a person waits; it ends a search of a
// position with few moves, where each depth is quick.
const MaxLinesDepth = 99;

// Analyses the position with `count` lines, a depth at a time, while stopped() is false;
// onLines(lines, depth) gets each depth's lines. Resolves to the last complete depth's answer
// (bestMove, lines), or null if none was.
export async function DeepeningLines(engine, position, count, onLines, stopped) {
    let last = null;
    for (let depth = 1; depth <= MaxLinesDepth && !stopped(); ++depth) {
        const answer = await engine.analyse(position, { depth, lines: count });
        // A stop cuts the depth short, and its lines would not be a true ranking.
        if (stopped()) break;
        last = answer;
        onLines(answer.lines, depth);
        // A position with fewer moves than lines, or a mate found, ends the analysis.
        if (answer.lines.length === 0 || answer.lines.every((line) => line.score?.mate !== undefined)) break;
    }
    return last;
}
