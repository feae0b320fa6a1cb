// board/attacks.h: the constant attack and mask tables: square masks in the normal and the three
// rotated orientations, leaper attacks, empty-board lines, the rotated slider tables, between,
// direction and ray tables, the pawn-structure masks and the castling tables. Every table is
// computed at compile time; nothing writes to them.
#pragma once

#include <array>

#include "board/BitBoards.h"

namespace kelvara {

using SquareTable = std::array<Bitboard, 64>;
using SquareIntTable = std::array<int, 64>;
using SliderTable = std::array<SquareTable, 64>;  // [square][6-bit occupancy index]

// The eight directions, in the order of the Rays table. NoDirection joins squares that share no
// line.
enum Direction : int {
    West,
    East,
    North,
    South,
    NorthWest,
    NorthEast,
    SouthWest,
    SouthEast,
    NoDirection = -1,
};

// The four line families of the slider lookups, each with an occupancy of its own: ranks,
// files, diagonals of constant file + rank, diagonals of constant file - rank.
enum LineFamily : int { RankLine, FileLine, Diag45Line, Diag315Line };

// The line family that each direction runs along.
inline constexpr LineFamily DirectionLine[8] = {RankLine,   RankLine,    FileLine,    FileLine,
                                                Diag45Line, Diag315Line, Diag315Line, Diag45Line};
constexpr bool IsDiagonal(LineFamily line) {
    return line == Diag45Line || line == Diag315Line;
}

namespace detail {

constexpr int Sign(int value) {
    return (value > 0) - (value < 0);
}
constexpr int Min(int a, int b) {
    return a < b ? a : b;
}
constexpr int Max(int a, int b) {
    return a > b ? a : b;
}
constexpr bool OnBoard(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}
constexpr Bitboard Bit(int file, int rank) {
    return Bitboard{1} << (8 * rank + file);
}

// First bit of each packed diagonal, indexed by f + r (R45) or f - r + 7 (R315): the diagonals
// are stored back to back from the one holding h8 (R45) or a8 (R315).
inline constexpr int DiagonalStart[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};

constexpr int BitR90(Square square) {
    return 8 * FileOf(square) + RankOf(square);
}
constexpr int BitR45(Square square) {
    const int file = FileOf(square), sum = FileOf(square) + RankOf(square);
    return DiagonalStart[14 - sum] + (file - Max(0, sum - 7));
}
constexpr int BitR315(Square square) {
    const int file = FileOf(square), diff = FileOf(square) - RankOf(square);
    return DiagonalStart[diff + 7] + (file - Max(0, diff));
}

template <typename F>
constexpr SquareTable MaskTable(F bitOf) {
    SquareTable table{};
    for (int square = 0; square < 64; ++square) table[square] = Bitboard{1} << bitOf(square);
    return table;
}
constexpr SquareTable Complement(const SquareTable& masks) {
    SquareTable table{};
    for (int square = 0; square < 64; ++square) table[square] = ~masks[square];
    return table;
}

constexpr SquareTable LeaperTable(const int (&steps)[8][2]) {  // steps as (file, rank)
    SquareTable table{};
    for (int square = 0; square < 64; ++square)
        for (const auto& step : steps) {
            const int file = FileOf(square) + step[0], rank = RankOf(square) + step[1];
            if (OnBoard(file, rank)) table[square] |= Bit(file, rank);  // off-board steps vanish
        }
    return table;
}

constexpr std::array<SquareTable, 2> PawnTable() {
    std::array<SquareTable, 2> table{};
    for (int square = 0; square < 64; ++square)
        for (int colour = 0; colour < 2; ++colour)
            for (int side = -1; side <= 1; side += 2) {
                const int file = FileOf(square) + side, rank = RankOf(square) + SignOf(colour);
                if (OnBoard(file, rank)) table[colour][square] |= Bit(file, rank);
            }
    return table;
}

// The empty-board ray from a square in one (file, rank) step, the square itself excluded.
constexpr Bitboard Ray(Square square, int stepFile, int stepRank) {
    Bitboard ray = 0;
    int file = FileOf(square) + stepFile, rank = RankOf(square) + stepRank;
    for (; OnBoard(file, rank); file += stepFile, rank += stepRank) ray |= Bit(file, rank);
    return ray;
}

// The (file, rank) step of each direction.
inline constexpr int RaySteps[8][2] = {{-1, 0}, {1, 0}, {0, 1},   {0, -1},
                                       {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};

constexpr std::array<SquareTable, 8> RayTable() {
    std::array<SquareTable, 8> table{};
    for (int direction = 0; direction < 8; ++direction)
        for (int square = 0; square < 64; ++square)
            table[direction][square] = Ray(square, RaySteps[direction][0], RaySteps[direction][1]);
    return table;
}

}  // namespace detail

// Square masks.
inline constexpr SquareTable SquareMask = detail::MaskTable([](Square s) { return s; });
inline constexpr SquareTable ClearMask = detail::Complement(SquareMask);
inline constexpr std::array<Bitboard, 8> RankMask = {0xFFULL,       0xFFULL << 8,  0xFFULL << 16,
                                                     0xFFULL << 24, 0xFFULL << 32, 0xFFULL << 40,
                                                     0xFFULL << 48, 0xFFULL << 56};
inline constexpr std::array<Bitboard, 8> FileMask = {
    0x0101010101010101ULL,      0x0101010101010101ULL << 1, 0x0101010101010101ULL << 2,
    0x0101010101010101ULL << 3, 0x0101010101010101ULL << 4, 0x0101010101010101ULL << 5,
    0x0101010101010101ULL << 6, 0x0101010101010101ULL << 7};

// Rotated square masks: each keeps the squares of one file or diagonal in consecutive bits.
inline constexpr SquareTable SquareMaskR90 = detail::MaskTable(detail::BitR90);
inline constexpr SquareTable SquareMaskR45 = detail::MaskTable(detail::BitR45);
inline constexpr SquareTable SquareMaskR315 = detail::MaskTable(detail::BitR315);
inline constexpr SquareTable ClearMaskR90 = detail::Complement(SquareMaskR90);
inline constexpr SquareTable ClearMaskR45 = detail::Complement(SquareMaskR45);
inline constexpr SquareTable ClearMaskR315 = detail::Complement(SquareMaskR315);
static_assert(SquareMaskR45[H8] == 1 && SquareMaskR45[G8] == 2 && SquareMaskR45[H7] == 4);
static_assert(SquareMaskR45[A8] == Bitboard{1} << 28 && SquareMaskR45[H1] == Bitboard{1} << 35);
static_assert(SquareMaskR45[A1] == Bitboard{1} << 63);
static_assert(SquareMaskR315[A8] == 1 && SquareMaskR315[A1] == Bitboard{1} << 28);
static_assert(SquareMaskR315[H8] == Bitboard{1} << 35 && SquareMaskR315[H1] == Bitboard{1} << 63);
static_assert(SquareMaskR90[B1] == Bitboard{1} << 8 && SquareMaskR90[A2] == 2);

// Shift and index mask of each slider lookup: index = (occupancy >> Shift) & IndexMask. The
// first square of a line never enters the index; the shift stays below 64.
namespace detail {
constexpr SquareIntTable ShiftTable(LineFamily family) {
    SquareIntTable table{};
    for (int square = 0; square < 64; ++square) {
        const int file = FileOf(square), rank = RankOf(square);
        switch (family) {
            case RankLine:
                table[square] = 8 * rank + 1;
                break;
            case FileLine:
                table[square] = 8 * file + 1;
                break;
            case Diag45Line:
                table[square] = Min(DiagonalStart[14 - file - rank] + 1, 63);
                break;
            case Diag315Line:
                table[square] = Min(DiagonalStart[file - rank + 7] + 1, 63);
                break;
        }
    }
    return table;
}
constexpr int LineLength(LineFamily family, Square square) {
    const int file = FileOf(square), rank = RankOf(square);
    if (family == Diag45Line)
        return 8 - (7 - (file + rank) < 0 ? file + rank - 7 : 7 - (file + rank));
    if (family == Diag315Line) return 8 - (file - rank < 0 ? rank - file : file - rank);
    return 8;
}
constexpr SquareIntTable IndexMaskTable(LineFamily family) {
    SquareIntTable table{};
    for (int square = 0; square < 64; ++square)
        table[square] = (1 << Min(LineLength(family, square) - 1, 6)) - 1;
    return table;
}
}  // namespace detail

inline constexpr SquareIntTable RankShift = detail::ShiftTable(RankLine);
inline constexpr SquareIntTable FileShift = detail::ShiftTable(FileLine);
inline constexpr SquareIntTable Diag45Shift = detail::ShiftTable(Diag45Line);
inline constexpr SquareIntTable Diag315Shift = detail::ShiftTable(Diag315Line);
inline constexpr SquareIntTable RankIndexMask = detail::IndexMaskTable(RankLine);
inline constexpr SquareIntTable FileIndexMask = detail::IndexMaskTable(FileLine);
inline constexpr SquareIntTable Diag45IndexMask = detail::IndexMaskTable(Diag45Line);
inline constexpr SquareIntTable Diag315IndexMask = detail::IndexMaskTable(Diag315Line);
static_assert(Diag45Shift[A1] == 63 && Diag45IndexMask[A1] == 0 && Diag45IndexMask[B1] == 1);
static_assert(Diag315IndexMask[A1] == 63 && Diag315IndexMask[H1] == 0 && FileShift[E4] == 33);

// Slider attacks along one line, by square and occupancy index.
extern const SliderTable RankAttacks;
extern const SliderTable FileAttacks;
extern const SliderTable Diag45Attacks;
extern const SliderTable Diag315Attacks;

// Leapers.
inline constexpr int KnightSteps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                          {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
inline constexpr int KingSteps[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                        {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
inline constexpr SquareTable KnightAttacks = detail::LeaperTable(KnightSteps);
inline constexpr SquareTable KingAttacks = detail::LeaperTable(KingSteps);
inline constexpr std::array<SquareTable, 2> PawnAttacks = detail::PawnTable();
static_assert(KnightAttacks[A1] == (SquareMask[B3] | SquareMask[C2]));
static_assert(KingAttacks[H8] == (SquareMask[G8] | SquareMask[G7] | SquareMask[H7]));
static_assert(PawnAttacks[White][A1] == SquareMask[B2] && PawnAttacks[White][A8] == 0);
static_assert(PawnAttacks[Black][A8] == SquareMask[B7] && PawnAttacks[Black][H1] == 0);

// Empty-board rays, by direction.
inline constexpr std::array<SquareTable, 8> Rays = detail::RayTable();

// Empty-board lines, used as cheap pre-filters before an exact slider lookup.
namespace detail {
constexpr SquareTable BishopRayTable() {
    SquareTable table{};
    for (int square = 0; square < 64; ++square)
        table[square] = Rays[NorthWest][square] | Rays[NorthEast][square] |
                        Rays[SouthWest][square] | Rays[SouthEast][square];
    return table;
}
constexpr SquareTable RookLineTable() {
    SquareTable table{};
    for (int square = 0; square < 64; ++square)
        table[square] = RankMask[RankOf(square)] | FileMask[FileOf(square)];
    return table;
}
}  // namespace detail
inline constexpr SquareTable BishopRays = detail::BishopRayTable();
inline constexpr SquareTable RookLines = detail::RookLineTable();
static_assert(BishopRays[A1] == 0x8040201008040200ULL);
static_assert(RookLines[A1] == (RankMask[0] | FileMask[0]));

// Squares strictly between two aligned squares, and the direction from the first toward the
// second; empty or NoDirection for squares that share no line.
extern const SliderTable Between;
extern const std::array<std::array<Direction, 64>, 64> LineDirection;

// Pawn-structure masks, by colour and square, for the pawn evaluation and the search's
// passed-pawn tests. Each is the set of squares (file, rank) of the listed files whose rank lies
// in [low, high] relative to the square's own rank; off-board squares drop out.
using ColourMasks = std::array<SquareTable, 2>;
namespace detail {
constexpr Bitboard FileRankBox(int file, int fileSpan, bool ownFile, int lowRank, int highRank) {
    Bitboard box = 0;
    for (int f = file - fileSpan; f <= file + fileSpan; ++f) {
        if (f < 0 || f > 7 || (f == file && !ownFile)) continue;
        for (int r = lowRank; r <= highRank; ++r)
            if (r >= 0 && r <= 7) box |= Bitboard{1} << (8 * r + f);
    }
    return box;
}

constexpr SquareTable AdjacentFilesTable() {
    SquareTable table{};
    for (int s = 0; s < 64; ++s) table[s] = FileRankBox(FileOf(s), 1, false, 0, 7);
    return table;
}

enum class PawnMaskKind { FrontSpan, Connected, Passed, AdjacentBehind };

constexpr ColourMasks PawnMaskTable(PawnMaskKind kind) {
    ColourMasks table{};
    for (int s = 0; s < 64; ++s) {
        const int f = FileOf(s), r = RankOf(s);
        switch (kind) {
            case PawnMaskKind::FrontSpan:
                table[White][s] = FileRankBox(f, 0, true, r + 1, 7);
                table[Black][s] = FileRankBox(f, 0, true, 0, r - 1);
                break;
            case PawnMaskKind::Connected:
                // A pawn never stands on its own last rank, so those rows keep only the
                // squares behind.
                table[White][s] = FileRankBox(f, 1, false, r - 1, r == 7 ? r - 1 : r);
                table[Black][s] = FileRankBox(f, 1, false, r == 0 ? r + 1 : r, r + 1);
                break;
            case PawnMaskKind::Passed:
                table[White][s] = FileRankBox(f, 1, true, r + 1, 7);
                table[Black][s] = FileRankBox(f, 1, true, 0, r - 1);
                break;
            case PawnMaskKind::AdjacentBehind:
                table[White][s] = FileRankBox(f, 1, false, 0, r);
                table[Black][s] = FileRankBox(f, 1, false, r, 7);
                break;
        }
    }
    return table;
}
}  // namespace detail
inline constexpr SquareTable AdjacentFiles = detail::AdjacentFilesTable();
inline constexpr ColourMasks FrontSpan = detail::PawnMaskTable(detail::PawnMaskKind::FrontSpan);
inline constexpr ColourMasks ConnectedMask = detail::PawnMaskTable(detail::PawnMaskKind::Connected);
inline constexpr ColourMasks PassedMask = detail::PawnMaskTable(detail::PawnMaskKind::Passed);
inline constexpr ColourMasks AdjacentBehind =
    detail::PawnMaskTable(detail::PawnMaskKind::AdjacentBehind);

// Castling-right bits of Position::castleRights, and the masks built from them.
inline constexpr int CASTLE_WHITE_KINGSIDE = 1, CASTLE_WHITE_QUEENSIDE = 2,
                     CASTLE_BLACK_KINGSIDE = 4, CASTLE_BLACK_QUEENSIDE = 8;
inline constexpr int CASTLE_WHITE = CASTLE_WHITE_KINGSIDE | CASTLE_WHITE_QUEENSIDE;
inline constexpr int CASTLE_BLACK = CASTLE_BLACK_KINGSIDE | CASTLE_BLACK_QUEENSIDE;
inline constexpr int CASTLE_ALL = CASTLE_WHITE | CASTLE_BLACK;
static_assert(CASTLE_WHITE == 3 && CASTLE_BLACK == 12 && CASTLE_ALL == 15);

// Castling, indexed by colour.
inline constexpr int CastleRightsOf[2] = {CASTLE_WHITE, CASTLE_BLACK};
inline constexpr int CastleKingsideRight[2] = {CASTLE_WHITE_KINGSIDE, CASTLE_BLACK_KINGSIDE};
inline constexpr int CastleQueensideRight[2] = {CASTLE_WHITE_QUEENSIDE, CASTLE_BLACK_QUEENSIDE};
inline constexpr Bitboard CastleKingsideEmpty[2] = {SquareMask[F1] | SquareMask[G1],
                                                    SquareMask[F8] | SquareMask[G8]};
inline constexpr Bitboard CastleQueensideEmpty[2] = {
    SquareMask[B1] | SquareMask[C1] | SquareMask[D1],
    SquareMask[B8] | SquareMask[C8] | SquareMask[D8]};
inline constexpr Square CastleKingsidePass[2] = {F1, F8};
inline constexpr Square CastleQueensidePass[2] = {D1, D8};
inline constexpr Move CastleKingsideMove[2] = {MakeMoveWord(E1, G1), MakeMoveWord(E8, G8)};
inline constexpr Move CastleQueensideMove[2] = {MakeMoveWord(E1, C1), MakeMoveWord(E8, C8)};
static_assert(CastleKingsideMove[0] == 388 && CastleQueensideMove[0] == 132);
static_assert(CastleKingsideMove[1] == 4028 && CastleQueensideMove[1] == 3772);

// The rights that survive a move from or to each square: the rights after a move are the old
// ones AND the entries of both squares, so a king or rook leaving home, or a rook captured at
// home, loses its rights.
namespace detail {
constexpr SquareIntTable CastleMaskTable() {
    SquareIntTable table{};
    for (int square = 0; square < 64; ++square) table[square] = CASTLE_ALL;
    table[A1] = CASTLE_ALL & ~CASTLE_WHITE_QUEENSIDE;
    table[E1] = CASTLE_BLACK;
    table[H1] = CASTLE_ALL & ~CASTLE_WHITE_KINGSIDE;
    table[A8] = CASTLE_ALL & ~CASTLE_BLACK_QUEENSIDE;
    table[E8] = CASTLE_WHITE;
    table[H8] = CASTLE_ALL & ~CASTLE_BLACK_KINGSIDE;
    return table;
}
}  // namespace detail
inline constexpr SquareIntTable castleMask = detail::CastleMaskTable();
static_assert((castleMask[A1] | CASTLE_WHITE_QUEENSIDE) == CASTLE_ALL &&
              castleMask[B1] == CASTLE_ALL);
static_assert((castleMask[H8] & castleMask[A8]) == CASTLE_WHITE && castleMask[E1] == CASTLE_BLACK);

}  // namespace kelvara
