// tests/eval/EvaluationTest.cpp: whole evaluations of known positions, the colour symmetry of
// the evaluation, and its independence from the evaluations before it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "eval/Endgame.h"
#include "eval/Evaluation.h"
#include "eval/Material.h"
#include "eval/params.h"
#include "support/Epd.h"
#include "support/EvalTables.h"
#include "uci/Uci.h"

namespace kelvara {
namespace {

struct ScoreCase {
    const char* fen;
    Score score;
};

// Known scores: each is exact, so any misread term shows up.
constexpr ScoreCase ScoreCases[] = {
    // Everything cancels but the tempo, which is the side to move's.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 3},
    // Bare kings scale to 0.
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
    {"8/8/3k4/8/8/3K4/8/8 b - - 0 1", 0},
    // Bishop and knight: material 680, the corner for the lone king, the king distance bonus,
    // and nothing else (no tempo either).
    {"k7/8/1K6/8/8/8/8/5BN1 w - - 0 1", 680 + 100 + 50},  // light bishop, light corner
    {"k7/8/1K6/8/8/8/8/5BN1 b - - 0 1", -(680 + 100 + 50)},
    {"k7/8/1K6/8/8/8/8/2B3N1 w - - 0 1", 680 + 20 + 50},     // dark bishop, wrong corner
    {"7k/8/8/8/8/8/8/K2B1N2 w - - 0 1", 680 + 20 + 0},       // light bishop, dark corner h8
    {"1nb5/8/8/8/8/6k1/8/7K w - - 0 1", -(680 + 100 + 50)},  // black light bishop, h1 corner
    // A pawn ending the recognizer leaves open (the king is two steps from a8): material
    // 80 / 100; a6 square -10, passed 90, isolated and front-free -24 / -14; passed-pawn term
    // 80 + 2 x 27 - 5 x 18, free path 70, no own blocker 5, a quarter more as a rook pawn with
    // no enemy bishop: 148 eg; kings -60 / 30; tempo. Phase 0 leaves eg (267, or 261 with
    // black to move), and white's scale 24 makes it 400, 391.
    {"2k5/8/P4K2/8/8/8/8/8 w - - 0 1", 400},
    {"2k5/8/P4K2/8/8/8/8/8 b - - 0 1", -391},
    // The passed e7 pawn whose path its own king defends: material 80 / 100; e7 square 5,
    // passed 150, isolated and front-free -24 / -14; passed-pawn term 535 eg; kings 0 / 50;
    // tempo. eg 674 (668 with black to move), times 24 / 16: 1011, 1002.
    {"8/4PK2/8/8/8/8/8/k7 w - - 0 1", 1011},
    {"8/4PK2/8/8/8/8/8/k7 b - - 0 1", -1002},
    // Knight against pawn: white leads, but a lone minor without pawns scales to 0.
    {"4k3/4p3/8/8/8/8/8/1N2K3 w - - 0 1", 0},
    // Both divisions truncate towards zero. Rooks: white -9 / -12 net (h1 mobility 9, a8 12,
    // both open files), kings -35 / 20, tempo -3: mg -47, eg 5. Blend (4 x -47 + 20 x 5) / 24
    // = -88 / 24 = -3; scale 4 gives -12 / 16 = 0. Rounding down at either step would give 1.
    {"r5k1/8/8/8/8/8/8/4K2R b K - 0 1", 0},
    // Kings in opposition: the overlapping zones add an attacker to each side, so the g5
    // knight's contact (35) makes two: 4 x 35 / 8 = 17, halved without a queen, mg + 8.
    // Material 355; knight 35 / 10 (square 5 / -5, five squares, outpost 5); the a-pawns
    // cancel; kings -45 / 30; tempo: mg 356, eg 398, phase 1: 9510 / 24 = 396.
    {"4k3/p7/4K3/6N1/8/8/P7/8 w - - 0 1", 396},
    // The d4 pawn forks both knights: white's two threats earn 25 / 25. Material -570 / -550,
    // the d4 pawn 16 / -14, knights net -51 / +13, threat 25 / 25, passed d4 30 eg, kings
    // and tempo -3 / -3: mg -583, eg -499; phase 2: -12144 / 24 = -506; black's scale 4:
    // -126, 126 for black to move. Without the threat bonus it would be 132.
    {"4k3/8/8/2n1n3/3P4/8/8/4K3 b - - 0 1", 126},
};

TEST(Evaluation, KnownScores) {
    static Position position;
    FreshEvalTables();
    for (const ScoreCase& c : ScoreCases) {
        SCOPED_TRACE(c.fen);
        if (SetTestPosition(c.fen, position)) {
            EXPECT_EQ(Evaluate(position), c.score);
        }
    }
}

struct PieceCase {
    const char* fen;
    Colour colour;
    Square square;
    int mg, eg;  // the piece's own terms, white's view
};

// Single pieces, each sum spelled out by term.
TEST(Evaluation, PieceTerms) {
    static Position position;
    FreshEvalTables();
    const PieceCase cases[] = {
        // Knight d5: square 15 / 10, eight squares 40 / 16, outpost in the zone and defended by
        // e4 (+10 / +10); it reaches nothing, so the central step is not tried.
        {"7k/8/8/3N4/4P3/8/8/4K3 w - - 0 1", White, D5, 15 + 40 + 10, 10 + 16 + 10},
        // Knight c5 on an outpost, defended by b4, reaching the loose e6 knight, on the fifth
        // rank: all four steps, +20 / +20; square 10 / 5, eight squares 40 / 16.
        {"7k/8/4n3/2N5/1P6/8/8/K7 w - - 0 1", White, C5, 10 + 40 + 20, 5 + 16 + 20},
        {"k7/8/8/1p6/2n5/4N3/8/7K b - - 0 1", Black, C4, -(10 + 40 + 20), -(5 + 16 + 20)},
        // Start position: the h-rook shut in beside its king pays 70, a quarter with castling
        // rights left; the a-rook is on the other side of the king and pays nothing.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", White, H1, -6 - 17, -17},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", White, A1, -6, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Black, H8, 6 + 17, 17},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1", White, H1, -6 - 70, -70},
        // Trapped bishop on a7: -125, square -10 / -12, the b6 pawn +3 / +15, two forward
        // squares 14 / 8.
        {"7k/B7/1p6/8/8/8/8/K7 w - - 0 1", White, A7, -125 - 10 + 3 + 14, -125 - 12 + 15 + 8},
        {"k7/8/8/8/8/1P6/b7/7K b - - 0 1", Black, A2, 125 + 10 - 3 - 14, 125 + 12 - 15 - 8},
        // Queen e1 hits the black king, which no pawn guards: +6 / +15, square -5 / -8, 18
        // squares 54 / 36.
        {"4k3/8/8/8/8/8/8/4QK2 b - - 0 1", White, E1, -5 + 6 + 54, -8 + 15 + 36},
        // With the king on e6 guarded by d7: no target bonus, and e6 is no mobility square.
        {"8/3p4/4k3/8/8/8/8/4QK2 b - - 0 1", White, E1, -5 + 45, -8 + 30},
        // Rook a7 with the black king on the same rank: seventh rank 20 / 40; square -6,
        // thirteen squares 39 / 52, open file 20 / 20; its zone contact adds mg 15 only with
        // the own queen on the board.
        {"8/R5k1/8/8/8/8/8/7K b - - 0 1", White, A7, -6 + 39 + 20 + 20, 52 + 20 + 40},
        {"8/R5k1/8/8/8/8/8/1Q5K b - - 0 1", White, A7, -6 + 39 + 20 + 20 + 15, 52 + 20 + 40},
        // Each target bonus is paid once per piece, however many men it hits. Knight d5 on
        // c7 and e7: square 15 / 10, one pawn bonus, six squares (b6 and f6 are covered).
        {"7k/2p1p3/8/3N4/8/8/8/K7 w - - 0 1", White, D5, 15 + 3 + 30, 10 + 15 + 12},
        // Bishop d4 on b6 and f6: square 8 / 6, one pawn bonus, two forward and six other
        // squares (c5 and e5 are covered); an outpost square, but no pawn defends it.
        {"k7/8/1p3p2/8/3B4/8/8/7K w - - 0 1", White, D4, 8 + 3 + 14 + 18, 6 + 15 + 8 + 12},
        // Rook d4 on the d7 pawn, the a4 knight and the h4 bishop: square 3, pawn 0 / 10, one
        // minor bonus 6 / 18, thirteen squares, half-open file 10 / 10.
        {"k7/3p4/8/8/n2R3b/8/8/7K w - - 0 1", White, D4, 3 + 6 + 39 + 10, 10 + 18 + 52 + 10},
    };
    for (const PieceCase& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        EvalState state;
        PrepareEvalState(position, EvaluateMaterial(position).materialFlags, state);
        const PieceCode kind = position.board[c.square] * SignOf(c.colour);
        if (kind == Knight) EvaluateKnight(position, c.colour, c.square, state);
        if (kind == Bishop) EvaluateBishop(position, c.colour, c.square, state);
        if (kind == Rook) EvaluateRook(position, c.colour, c.square, state);
        if (kind == Queen) EvaluateQueen(position, c.colour, c.square, state);
        EXPECT_EQ(state.mg, c.mg);
        EXPECT_EQ(state.eg, c.eg);
    }
}

// The open-file bonus toward the enemy king needs the own queen: 30 on the king's file, 5 one
// file away, nothing further. A knight blocks the file so that no king-zone term mixes in.
TEST(Evaluation, RookFileTowardTheKingNeedsTheQueen) {
    static Position position;
    FreshEvalTables();
    const struct {
        const char* fen;
        Square rook;
        int bonus;
    } cases[] = {
        {"4k3/8/8/8/8/4N3/8/4R1K1 w - - 0 1", E1, 30},
        {"4k3/8/8/8/8/3N4/8/3R2K1 w - - 0 1", D1, 5},
        {"4k3/8/8/8/8/2N5/8/2R3K1 w - - 0 1", C1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        EvalState with, without;
        PrepareEvalState(position, MAT_WHITE_QUEEN, with);
        PrepareEvalState(position, 0, without);
        EvaluateRook(position, White, c.rook, with);
        EvaluateRook(position, White, c.rook, without);
        EXPECT_EQ(with.mg - without.mg, c.bonus);
        EXPECT_EQ(with.eg, without.eg);
    }
}

TEST(Evaluation, ThreatCounts) {
    static Position position;
    FreshEvalTables();
    const struct {
        const char* fen;
        int white, black;
    } cases[] = {
        // Two black knights attacked by the d4 pawn.
        {"4k3/8/8/2n1n3/3P4/8/8/4K3 b - - 0 1", 2, 0},
        // One pawn attack, and a knight attacking a rook, defended or not.
        {"4k3/8/8/2n5/3P4/1N6/4K3/r7 w - - 0 1", 2, 0},
        // A knight attacking a knight is no threat.
        {"4k3/8/8/2n5/8/1N6/4K3/8 w - - 0 1", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        const EvalState state = WalkPieces(position);
        EXPECT_EQ(state.threatCount[White], c.white);
        EXPECT_EQ(state.threatCount[Black], c.black);
    }
}

// The colour-mirrored FEN: ranks flipped, colours swapped, the other side to move, castling
// rights and the en-passant square mirrored.
std::string MirrorFen(const std::string& fen) {
    const std::size_t space = fen.find(' ');
    const std::string placement = fen.substr(0, space);
    std::vector<std::string> ranks;
    std::size_t start = 0;
    for (std::size_t slash; (slash = placement.find('/', start)) != std::string::npos;
         start = slash + 1)
        ranks.push_back(placement.substr(start, slash - start));
    ranks.push_back(placement.substr(start));
    std::string mirrored;
    for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank) {
        if (!mirrored.empty()) mirrored += '/';
        for (char c : *rank)
            mirrored += std::isupper(static_cast<unsigned char>(c))
                            ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                            : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::vector<std::string> fields;
    for (std::size_t at = space + 1, next; at < fen.size(); at = next + 1) {
        next = fen.find(' ', at);
        if (next == std::string::npos) next = fen.size();
        fields.push_back(fen.substr(at, next - at));
    }
    mirrored += fields[0] == "w" ? " b" : " w";
    std::string castling;
    for (char c : std::string("KQkq")) {
        const char swapped = std::isupper(static_cast<unsigned char>(c))
                                 ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                                 : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (fields[1].find(swapped) != std::string::npos) castling += c;
    }
    mirrored += ' ';
    mirrored += castling.empty() ? std::string("-") : castling;
    std::string ep = fields[2];
    if (ep != "-") ep[1] = static_cast<char>('1' + '8' - ep[1]);
    mirrored += " " + ep;
    for (std::size_t f = 3; f < fields.size(); ++f) mirrored += " " + fields[f];
    return mirrored;
}

TEST(Evaluation, MirrorFenFlipsEverything) {
    EXPECT_EQ(MirrorFen("r3k2r/pppq1ppp/8/3pP3/8/8/PPP2PPP/R3K2R w Kq d6 0 12"),
              "r3k2r/ppp2ppp/8/8/3Pp3/8/PPPQ1PPP/R3K2R b Qk d3 0 12");
}

// The two rules that are not colour-symmetric on purpose, and how to see them in a position.
// 1. A pawnless ending with an even material score counts the score as black's.
bool EvenPawnlessEnding(const Position& position) {
    const MaterialHashEntry& record = EvaluateMaterial(position);
    const std::uint32_t flags = record.materialFlags;
    return (flags & MAT_NO_PAWNS) && !(flags & (MAT_PAWNS_ONLY | MAT_KBN_VS_K)) && record.mg == 0 &&
           KingDistanceBonus[Distance(position.kingSquare[White], position.kingSquare[Black])] != 0;
}
// 2. The open-file bonus toward the enemy king compares square numbers, which the mirror keeps
// in file order on a shared rank.
bool RookBesideKingOnItsRank(const Position& position) {
    for (Colour us : {White, Black}) {
        const int sign = SignOf(us);
        const Square king = position.kingSquare[us ^ 1];
        if (position.pieceBB[Queen * sign] == 0) continue;
        for (Bitboard rooks = position.pieceBB[Rook * sign]; rooks; rooks &= rooks - 1) {
            const Square s = LowestBit(rooks);
            const Bitboard pawns = position.pieceBB[Pawn] | position.pieceBB[-Pawn];
            const int files = FileOf(s) - FileOf(king);
            if (RankOf(s) == RankOf(king) && (pawns & FileMask[FileOf(s)]) == 0 && files >= -1 &&
                files <= 1)
                return true;
        }
    }
    return false;
}

TEST(Evaluation, MirroredPositionScoresTheSame) {
    static Position position, mirrored;
    FreshEvalTables();
    int excused = 0;
    for (const EpdLine& line : ReadEpd("positions-500.epd")) {
        SCOPED_TRACE(line.fen);
        const std::string mirrorFen = MirrorFen(line.fen);
        if (!SetTestPosition(line.fen, position) || !SetTestPosition(mirrorFen, mirrored)) continue;
        if (EvenPawnlessEnding(position) || RookBesideKingOnItsRank(position)) {
            ++excused;
            continue;
        }
        EXPECT_EQ(Evaluate(position), Evaluate(mirrored)) << mirrorFen;
    }
    EXPECT_LT(excused, 25);  // the excuses stay rare, or the test would test little
}

// The asymmetric rules on their own: the mirror does not undo them.
TEST(Evaluation, DeliberateAsymmetries) {
    static Position position, mirrored;
    FreshEvalTables();
    // Rook against rook, kings two apart: an even score takes the bonus away from white, in
    // the position and in its mirror alike.
    const std::string rooks = "r3k3/8/4K3/8/8/8/8/R7 w - - 0 1";
    SetTestPosition(rooks, position);
    SetTestPosition(MirrorFen(rooks), mirrored);
    for (const Position* p : {&position, &mirrored}) {
        int mg = 0, eg = 0;
        EXPECT_FALSE(RecognizeEndgame(*p, EvaluateMaterial(*p), mg, eg));
        EXPECT_EQ(mg, -50);
        EXPECT_EQ(eg, -50);
    }
    // A white rook beside the black king on its rank, on an open file, is below it by square
    // number and earns 5; the mirrored black rook is not above the white king's square.
    const std::string beside = "8/8/8/8/3Rk3/8/8/Q3K3 b - - 0 1";
    SetTestPosition(beside, position);
    SetTestPosition(MirrorFen(beside), mirrored);
    EvalState white, black;
    PrepareEvalState(position, EvaluateMaterial(position).materialFlags, white);
    PrepareEvalState(mirrored, EvaluateMaterial(mirrored).materialFlags, black);
    EvaluateRook(position, White, D4, white);
    EvaluateRook(mirrored, Black, D5, black);
    EXPECT_EQ(white.mg + black.mg, 5);
    EXPECT_EQ(white.eg + black.eg, 0);
}

TEST(Evaluation, ScoreDoesNotDependOnEarlierEvaluations) {
    static Position position;
    std::vector<std::string> fens;
    for (const EpdLine& line : ReadEpd("positions-500.epd")) {
        fens.push_back(line.fen);
        fens.push_back(MirrorFen(line.fen));
    }
    // A pawnless position with queens, whose shelter slot a fresh table must not fake.
    fens.push_back("3qk3/8/8/8/8/8/8/3QK3 w - - 0 1");
    std::vector<Score> fresh;
    for (const std::string& fen : fens) {
        FreshEvalTables();
        SetTestPosition(fen, position);
        fresh.push_back(Evaluate(position));
    }
    FreshEvalTables();
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t k = 0; k < fens.size(); ++k) {
            // Second pass in reverse, so every position also follows the ones after it.
            const std::size_t at = pass == 0 ? k : fens.size() - 1 - k;
            SCOPED_TRACE(fens[at]);
            SetTestPosition(fens[at], position);
            EXPECT_EQ(Evaluate(position), fresh[at]);
        }
}

// "eval" through the dispatcher: one line, the side to move's view.
TEST(Evaluation, EvalCommandPrintsTheScore) {
    static Engine engine;
    FreshEvalTables();
    ResetEngine(engine);
    struct EvalCase {
        const char* position;
        const char* output;
    };
    const EvalCase evalCases[] = {
        {"position startpos", "Score = 3\n"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "Score = 3\n"},
        {"position fen 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "Score = 0\n"},
        {"position fen k7/8/1K6/8/8/8/8/5BN1 b - - 0 1", "Score = -830\n"},
        {"position fen 1k6/8/P4K2/8/8/8/8/8 w - - 0 1", "Score = 0\n"},
    };
    for (const EvalCase& c : evalCases) {
        SCOPED_TRACE(c.position);
        testing::internal::CaptureStdout();
        DispatchCommand(c.position, engine);
        DispatchCommand("eval", engine);
        // Not the commands: a line must equal "eval" or "eval trace".
        DispatchCommand("eval now", engine);
        DispatchCommand("eval trace now", engine);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    }
}

// The trace is the evaluation's own pass: on every data position it ends in the number that
// "eval" prints, its rows add up to the sums it blends, and each row's balance is white's part
// minus black's.
TEST(Evaluation, TraceAgreesWithTheScoreOnEveryDataPosition) {
    static Engine engine;
    FreshEvalTables();
    ResetEngine(engine);
    for (const char* file : {"positions-500.epd", "perft.epd"})
        for (const EpdLine& line : ReadEpd(file)) {
            SCOPED_TRACE(line.fen);
            testing::internal::CaptureStdout();
            DispatchCommand("position fen " + line.fen, engine);
            DispatchCommand("eval", engine);
            DispatchCommand("eval trace", engine);
            const std::string output = testing::internal::GetCapturedStdout();
            const std::string head = "Score = ";
            ASSERT_EQ(output.compare(0, head.size(), head), 0) << output;
            const std::string score = output.substr(head.size(), output.find('\n') - head.size());
            EXPECT_NE(output.find("\nFinal score: " + score + " ("), std::string::npos) << output;

            EvalTrace trace;
            EXPECT_EQ(std::to_string(Evaluate(engine.position, &trace)), score);
            EXPECT_EQ(std::to_string(trace.score), score);
            int mg = 0, eg = 0;
            for (int t = 0; t < EvalTermCount; ++t) {
                mg += trace.net[t].mg;
                eg += trace.net[t].eg;
                if (!TermByColour(static_cast<EvalTerm>(t))) continue;
                EXPECT_EQ(trace.net[t].mg, trace.own[t][White].mg - trace.own[t][Black].mg);
                EXPECT_EQ(trace.net[t].eg, trace.own[t][White].eg - trace.own[t][Black].eg);
            }
            EXPECT_EQ(mg, trace.mg);
            EXPECT_EQ(eg, trace.eg);
        }
}

// Rows of the trace against the values the tests above spell out. White and black are each
// from its own side; a term kept only as a balance has the balance in white's place.
TEST(Evaluation, TraceRowsOfKnownPositions) {
    static Position position;
    FreshEvalTables();
    const struct {
        const char* fen;
        EvalTerm term;
        WeightPair white, black;
    } cases[] = {
        // Bishop and knight: material 680, corner 100 and king distance 50.
        {"k7/8/1K6/8/8/8/8/5BN1 w - - 0 1", EvalTerm::Material, {680, 680}, {0, 0}},
        {"k7/8/1K6/8/8/8/8/5BN1 w - - 0 1", EvalTerm::Endgame, {150, 150}, {0, 0}},
        // Kings in opposition and the g5 knight: white's king attack 8; the knight's 35 / 10
        // without its square's 5 / -5.
        {"4k3/p7/4K3/6N1/8/8/P7/8 w - - 0 1", EvalTerm::KingAttack, {8, 0}, {0, 0}},
        {"4k3/p7/4K3/6N1/8/8/P7/8 w - - 0 1", EvalTerm::Knights, {30, 15}, {0, 0}},
        // The passed e7 pawn whose path its own king defends.
        {"8/4PK2/8/8/8/8/8/k7 w - - 0 1", EvalTerm::PassedPawns, {0, 535}, {0, 0}},
        // The d4 pawn forks both knights.
        {"4k3/8/8/2n1n3/3P4/8/8/4K3 b - - 0 1", EvalTerm::Threats, {25, 25}, {0, 0}},
        // Start position: each h-rook shut in beside its king pays 70 / 4, each side its own.
        {StartFen, EvalTerm::Rooks, {-17, -17}, {-17, -17}},
        {StartFen, EvalTerm::Tempo, {3, 3}, {0, 0}},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1",
         EvalTerm::Tempo,
         {0, 0},
         {3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        EvalTrace trace;
        Evaluate(position, &trace);
        const int t = static_cast<int>(c.term);
        EXPECT_EQ(trace.net[t].mg, c.white.mg - c.black.mg);
        EXPECT_EQ(trace.net[t].eg, c.white.eg - c.black.eg);
        if (!TermByColour(c.term)) continue;
        EXPECT_EQ(trace.own[t][White].mg, c.white.mg);
        EXPECT_EQ(trace.own[t][White].eg, c.white.eg);
        EXPECT_EQ(trace.own[t][Black].mg, c.black.mg);
        EXPECT_EQ(trace.own[t][Black].eg, c.black.eg);
    }
}

// How the trace turns its sums into the score: a settled ending, a scaled pawn ending, the
// truncation at both divisions, and the scale a recognizer sets.
TEST(Evaluation, TraceBlendAndScale) {
    static Position position;
    FreshEvalTables();
    const struct {
        const char* fen;
        bool settled;
        int blended, scale, score;
    } cases[] = {
        {"k7/8/1K6/8/8/8/8/5BN1 b - - 0 1", true, 830, 16, -830},
        {"2k5/8/P4K2/8/8/8/8/8 w - - 0 1", false, 267, 24, 400},
        {"r5k1/8/8/8/8/8/8/4K2R b K - 0 1", false, -3, 4, 0},
        {"4k3/8/8/2n1n3/3P4/8/8/4K3 b - - 0 1", false, -506, 4, 126},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        if (!SetTestPosition(c.fen, position)) continue;
        EvalTrace trace;
        EXPECT_EQ(Evaluate(position, &trace), c.score);
        EXPECT_EQ(trace.settled, c.settled);
        EXPECT_EQ(trace.blended, c.blended);
        EXPECT_EQ(trace.scale, c.scale);
        EXPECT_EQ(trace.score, c.score);
    }
    // Rook and pawn against rook, the defence holding: the recognizer's scale 4 for white.
    SetTestPosition("R7/P5k1/8/8/4K3/8/r7/8 w - - 0 1", position);
    EvalTrace trace;
    Evaluate(position, &trace);
    EXPECT_FALSE(trace.settled);
    EXPECT_EQ(trace.whiteScale, 4);
}

}  // namespace
}  // namespace kelvara
