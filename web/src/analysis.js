// web/src/analysis.js: the analysis's piece of the state: the shown position searched until
// stopped, its lines as they come, and what is said once it stops or where the position is over
// and nothing is searched.
import { WhiteView } from './classify.js';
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

export function AnalysisStopped(state, node, result, at) {
    const analysis = state.analysis;
    const move = result.bestMove ?? '0000';
    const latency = at - analysis.stoppedAt;
    analysis.searching = false;
    analysis.stopping = false;
    analysis.bestMove = move;
    analysis.status = `Stopped after ${latency.toFixed(0)} ms; best move ${SanOf(node.fen, move) || move}`;
}
