// board/attacks.cpp: the [64][64] tables (rotated slider attacks, between and direction), built
// once by the compiler from their rules, and the checks of the pawn masks.
#include "board/attacks.h"

#include <initializer_list>

namespace kelvara {

namespace {

// The squares of the line through a square in one family, in the order of their bits in that
// family's occupancy: increasing file, or increasing rank for a file.
struct Line {
    Square squares[8];
    int length;
    int position;  // where the square itself sits on the line
};

constexpr Line LineThrough(LineFamily family, Square square) {
    Line line{};
    const int file = FileOf(square), rank = RankOf(square);
    for (int k = 0; k < 8; ++k) {
        int f = 0, r = 0;
        switch (family) {
            case RankLine:
                f = k, r = rank;
                break;
            case FileLine:
                f = file, r = k;
                break;
            case Diag45Line:
                f = k, r = file + rank - k;
                break;
            case Diag315Line:
                f = k, r = k - (file - rank);
                break;
        }
        if (f < 0 || f > 7 || r < 0 || r > 7) continue;
        if (f == file && r == rank) line.position = line.length;
        line.squares[line.length++] = 8 * r + f;
    }
    return line;
}

// Bit k of the index stands for the line's square at position k + 1; squares beyond the mask
// count as empty, so entries with stray index bits repeat the masked entry.
constexpr SliderTable SliderAttackTable(LineFamily family, const SquareIntTable& indexMask) {
    SliderTable table{};
    for (int square = 0; square < 64; ++square) {
        const Line line = LineThrough(family, square);
        for (int index = 0; index < 64; ++index) {
            const int occupancy = (index & indexMask[square]) << 1;
            Bitboard attacks = 0;
            for (int step = -1; step <= 1; step += 2)
                for (int p = line.position + step; p >= 0 && p < line.length; p += step) {
                    attacks |= Bitboard{1} << line.squares[p];
                    if (occupancy & (1 << p)) break;
                }
            table[square][index] = attacks;
        }
    }
    return table;
}

constexpr SliderTable BetweenTable() {
    SliderTable table{};
    for (int from = 0; from < 64; ++from)
        for (int to = 0; to < 64; ++to) {
            const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
            if (from == to || (df != 0 && dr != 0 && df != dr && df != -dr)) continue;
            const int stepFile = detail::Sign(df), stepRank = detail::Sign(dr);
            for (int f = FileOf(from) + stepFile, r = RankOf(from) + stepRank; 8 * r + f != to;
                 f += stepFile, r += stepRank)
                table[from][to] |= Bitboard{1} << (8 * r + f);
        }
    return table;
}

constexpr std::array<std::array<Direction, 64>, 64> LineDirectionTable() {
    std::array<std::array<Direction, 64>, 64> table{};
    for (int from = 0; from < 64; ++from)
        for (int to = 0; to < 64; ++to) {
            table[from][to] = NoDirection;
            const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
            if (from == to || (df != 0 && dr != 0 && df != dr && df != -dr)) continue;
            for (int direction = West; direction <= SouthEast; ++direction)
                if (detail::RaySteps[direction][0] == detail::Sign(df) &&
                    detail::RaySteps[direction][1] == detail::Sign(dr))
                    table[from][to] = static_cast<Direction>(direction);
        }
    return table;
}

// The set of the listed squares, for the checks of the pawn masks below.
constexpr Bitboard Squares(std::initializer_list<Square> squares) {
    Bitboard set = 0;
    for (Square square : squares) set |= SquareMask[square];
    return set;
}

}  // namespace

constexpr SliderTable RankAttacks = SliderAttackTable(RankLine, RankIndexMask);
constexpr SliderTable FileAttacks = SliderAttackTable(FileLine, FileIndexMask);
constexpr SliderTable Diag45Attacks = SliderAttackTable(Diag45Line, Diag45IndexMask);
constexpr SliderTable Diag315Attacks = SliderAttackTable(Diag315Line, Diag315IndexMask);
constexpr SliderTable Between = BetweenTable();
constexpr std::array<std::array<Direction, 64>, 64> LineDirection = LineDirectionTable();

static_assert(RankAttacks[A1][0] == 0xFEULL);
// d1 with c1 (index bit 1) and f1 (index bit 4) occupied.
static_assert(RankAttacks[D1][0x12] == (SquareMask[C1] | SquareMask[E1] | SquareMask[F1]));
// e4 with e2 (index bit 0) and e6 (index bit 4) occupied.
static_assert(FileAttacks[E4][0x11] ==
              (SquareMask[E2] | SquareMask[E3] | SquareMask[E5] | SquareMask[E6]));
static_assert(Diag45Attacks[A1][0] == 0 && Diag315Attacks[A1][0] == 0x8040201008040200ULL);
static_assert(Diag45Attacks[H1][0] ==
              (SquareMask[G2] | SquareMask[F3] | SquareMask[E4] | SquareMask[D5] | SquareMask[C6] |
               SquareMask[B7] | SquareMask[A8]));
static_assert(Diag45Attacks[B1][0] == SquareMask[A2] && Diag45Attacks[B1][1] == SquareMask[A2]);
static_assert(Diag315Attacks[H1][0] == 0 && Diag315Attacks[A8][0] == 0);
static_assert(Between[A1][H8] == 0x0040201008040200ULL && Between[D4][D4] == 0);
static_assert(Between[E1][E8] == 0x0010101010101000ULL && Between[A1][B3] == 0);
static_assert(LineDirection[E4][E8] == North && LineDirection[E4][A8] == NorthWest);
static_assert(LineDirection[E4][H1] == SouthEast && LineDirection[E4][F6] == NoDirection);
static_assert(LineDirection[E4][D3] == SouthWest && LineDirection[E4][A4] == West);

static_assert(AdjacentFiles[D4] == (FileMask[2] | FileMask[4]));
static_assert(FrontSpan[White][E2] == (FileMask[4] & ~Squares({E1, E2})));
static_assert(FrontSpan[Black][A1] == 0);
static_assert(ConnectedMask[White][D4] == Squares({C3, E3, C4, E4}));
static_assert(ConnectedMask[White][A2] == Squares({B1, B2}));
static_assert(ConnectedMask[White][D8] == Squares({C7, E7}));
static_assert(ConnectedMask[Black][D1] == Squares({C2, E2}));
static_assert(PassedMask[White][H7] == Squares({G8, H8}));
static_assert(PassedMask[Black][D5] == Squares({C1, C2, C3, C4, D1, D2, D3, D4, E1, E2, E3, E4}));
static_assert(AdjacentBehind[White][D4] == Squares({C1, C2, C3, C4, E1, E2, E3, E4}));
static_assert(AdjacentBehind[Black][D4] == Squares({C4, C5, C6, C7, C8, E4, E5, E6, E7, E8}));

}  // namespace kelvara
