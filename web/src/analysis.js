// web/src/analysis.js: the analysis's piece of the state: the shown position searched until
// stopped, its lines as they come, and what is said once it stops or where the position is over
// and nothing is searched.
import { WhiteView } from 'kelvara/review';
import { LineEnd, SanOf, Turn } from './rules.js';
import { NewAnalysis } from './state.js';

// The analysis of the node starts: a search, or the verdict on a position with no move.
export function StartAnalysis(state, node) {
    const analysis = NewAnalysis(node.id);
    const end = LineEnd([node.fen]);
    if (end?.verdict) {
        analysis.status = end.verdict;
        analysis.result = end.result;
    } else {
        analysis.status = 'Analysing…';
        analysis.searching = true;
    }
    state.analysis = analysis;
}

// A line of the search, its score turned to White's side, as the page shows every score.
export function AnalysisInfo(analysis, fen, info) {
    const { score, ...rest } = info;
    analysis.info = { ...analysis.info, ...rest, ...(score ? { score: WhiteView(score, Turn(fen)) } : {}) };
    if (info.pv?.length) analysis.pv = info.pv;
}

// The lines of a depth of an analysis of several lines, best first, their scores turned to
// White's side: the first is the principal variation, and its score and depth the analysis's.
export function AnalysisLines(analysis, fen, lines, depth) {
    const turn = Turn(fen);
    analysis.lines = lines.map((line) => ({ ...line, score: line.score && WhiteView(line.score, turn) }));
    const nodes = lines.reduce((sum, line) => sum + line.nodes, 0);
    analysis.info = { ...analysis.info, depth, seldepth: undefined, nodes, score: analysis.lines[0]?.score };
    analysis.pv = analysis.lines[0]?.pv ?? [];
}

export function AnalysisStopped(state, node, result, at) {
    const analysis = state.analysis;
    const move = result.bestMove ?? '0000';
    const latency = at - analysis.stoppedAt;
    const best = `best move ${SanOf(node.fen, move) || move}`;
    // An analysis of several lines may end by itself, with a mate found in all of them.
    analysis.status = analysis.stopping ? `Stopped after ${latency.toFixed(0)} ms; ${best}` : `Searched to the end; ${best}`;
    analysis.searching = false;
    analysis.stopping = false;
    analysis.bestMove = move;
}
