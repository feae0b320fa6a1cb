// uci/Bench.cpp: the bench: a fixed search of a fixed list of positions whose node total is the
// signature of the search. It changes only when the search or the evaluation behaves otherwise.
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

#include "board/Board.h"
#include "board/fen.h"
#include "board/move.h"
#include "hash/hash.h"
#include "ordering/History.h"
#include "platform/Platform.h"
#include "search/Search.h"
#include "uci/Uci.h"
#include "uci/UciConsole.h"

namespace kelvara {

namespace {

// Deep enough to reach every part of the search, shallow enough for a few seconds in all.
constexpr int BenchDepth = 9;

// Openings, middlegames and endgames, positions in check, with promotions and en passant.
constexpr const char* BenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rn1q1rk1/ppp1ppbp/2b2np1/8/2QP1B2/2N2N2/PP2PPPP/R3KB1R w KQ - 0 1",
    "r1b2rk1/ppp1ppbp/2n3p1/3q4/8/5NP1/PP1PPPBP/R1BQ1RK1 w - - 0 1",
    "rnbq1rk1/pp1pppbp/5np1/8/1P1P4/2N2NP1/P2BPP1P/R2QKB1R w KQ - 0 1",
    "r1b2rk1/ppq1ppbp/2n2np1/2ppN3/5P2/1P2P3/PBPPB1PP/RN1Q1RK1 w - - 0 1",
    "r1b1qrk1/pppn1pbp/3p1np1/4p3/3P4/2P1PN1P/PP2BPPB/RN1QK2R w KQ e6 0 1",
    "r1bqkb1r/pp3pp1/2p2n1p/4p1B1/4P3/3B4/PPP2PPP/RN1Q1RK1 w kq - 0 1",
    "r1bqkb1r/pp3p1p/2n1p1p1/3n4/3P4/1QN2N2/PP3PPP/R1B1KB1R w KQkq - 0 1",
    "r1bqkb1r/pp3ppp/1nnPp3/8/3p4/1BP2N2/PP3PPP/RNBQK2R w KQkq - 0 1",
    "rnbq1rk1/1p2bppp/p2ppn2/8/3NP3/2N1B3/PPP1BPPP/R2Q1RK1 w - - 0 1",
    "r1bqrbk1/ppp2ppp/2np1n2/1B2p3/4P3/2PP1N2/PP1NQPPP/R1B2RK1 w - - 0 1",
    "rnb1kbnr/5p2/2P5/3p3p/p3P3/1PP1PNp1/4KP1R/R1BQ1B2 w kq - 0 17",
    "r1bq1bnr/pp1k3p/n1pp4/2PPp1Q1/6P1/P4p1P/1P6/RNB1KBNR w KQ - 0 13",
    "rnb1k1nr/p2p3p/8/R3Pp2/1bp1P1p1/5BP1/5K2/1NBQ2NR w kq - 0 14",
    "r1b1nb1r/pppqkp2/3pp1p1/2B1n2p/2B1P1P1/NP2K3/P1PP1P1P/R2Q2NR b - - 5 11",
    "rq5k/p3rppp/1p1bb2n/QBp1N1B1/3PP3/2N3P1/PP3n1P/1K2R1R1 b - - 5 24",
    "2kr1bnr/p1p3p1/3pp2p/1B3p2/3P4/4P2P/P2N3R/B2K2N1 b - - 1 16",
    "rn1q1rk1/p4ppp/1ppB4/3ppn2/3PPP2/1PKbQ3/P1P1N1PP/R4B1R b - - 0 13",
    "r1b2br1/3k1pnp/ppppq1p1/2P2PNP/P3p1n1/1P4PB/1BQPP3/1N2K2R b - - 5 24",
    "1nbqkb1r/1p1pp1pp/2p4n/5p2/3P1P2/2P1PN2/1P4PP/1rBQK2R w Kk - 0 9",
    "rnN3k1/1p4p1/p7/4p2p/PPK5/4P3/5n2/R1r5 w - - 0 24",
    "2Rk4/7R/8/2p5/1R2PN2/8/8/bNB2K2 b - - 0 35",
    "rn1q1r2/pb1p1ppk/1p3n2/2pP2B1/8/2b1PN2/PP3PPP/R3KB1R w KQ - 0 11",
    "rn2k3/8/p1p1R3/8/8/K2P4/6P1/5B2 b - - 2 33",
    "7Q/1P1k4/5p2/8/p2p3p/2r2N2/6B1/4KR2 w - - 0 34",
    "3qkn1r/4Pp2/1p5p/3p2p1/1b1P1nb1/rpN1B3/8/2R1K1NR w Kk - 0 23",
    "rB3bn1/3P4/2b5/5kpr/p7/P5p1/6Q1/2B2KNR w - - 1 34",
    "r4b1r/5p2/B1n2k2/P1P5/P6p/1b5P/3K1p2/7R b - - 1 26",
    "rnbqkbn1/8/5pP1/p1PPp3/p5P1/1P2P3/R7/1NBQKBr1 w q e6 0 16",
    "r1b3Rr/3k4/2n2p2/5Pp1/1p1Pp3/b4N2/8/RNB1K2R b KQ d3 0 23",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/8/2K5/1P3k2/8/8/4Q3 b - - 4 60",
    "4k3/8/1p5N/8/P4K2/8/8/8 w - - 7 50",
    "8/5pk1/8/p7/4K3/8/8/5r2 w - - 1 43",
    "1k6/8/8/1p1n1p2/5P2/8/K7/8 b - - 13 53",
    "r7/n7/8/5k2/2r5/1n6/7K/8 b - - 1 47",
    "6k1/4b3/8/1pp5/5K1p/7P/8/8 b - - 1 42",
    "3k4/8/4p2p/4p3/8/1p5K/3N4/6r1 b - - 7 39",
    "4N3/5k2/8/pp6/4PP2/8/P4K2/R7 b - - 0 29",
};
constexpr int BenchPositionCount = int(std::size(BenchPositions));

}  // namespace

void BenchCommand(Engine& engine) {
    // The bench has its own position and line, so the game of a running session and the answer
    // of its last search are left as they were. The position is too large for the stack.
    const std::unique_ptr<Position> benchPosition = std::make_unique<Position>();
    Position& position = *benchPosition;
    PvLine pv;
    std::uint64_t totalNodes = 0;
    const std::uint32_t start = Tick();
    for (int i = 0; i < BenchPositionCount; ++i) {
        SetFromFen(BenchPositions[i], position);
        HashClear();
        SearchControl control = NewSearchControl(engine.pending);
        control.limits.depth = BenchDepth;
        control.limits.offline = true;
        IterativeDeepening(position, engine.tables, control, pv);
        totalNodes += control.state.nodeCount;
        WriteLine("position " + std::to_string(i + 1) + "/" + std::to_string(BenchPositionCount) +
                  " nodes " + std::to_string(control.state.nodeCount) + " bestmove " +
                  (pv.count > 0 ? MoveToText(pv.moves[0]) : std::string("0000")) + " fen " +
                  BenchPositions[i]);
    }
    const std::uint32_t elapsed = Tick() - start;
    const std::uint64_t nps = elapsed == 0 ? 0 : totalNodes * 1000 / elapsed;
    WriteLine(std::to_string(totalNodes) + " nodes " + std::to_string(nps) + " nps");
}

}  // namespace kelvara
