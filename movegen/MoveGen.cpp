// movegen/MoveGen.cpp: the move generators (all moves, captures, captures and checks, check
// evasions), the legality and gives-check classification of a move, and the legal move list.
// The generation orders fix the tie-breaks of the move ordering, so they must not change.
#include "movegen/MoveGen.h"

#include "board/attacks.h"

namespace kelvara {

namespace {

constexpr Bitboard PromotionRanks = RankMask[0] | RankMask[7];

// Takes the lowest square out of the set; every walk of the generators goes lowest first.
inline Square PopLowest(Bitboard& bits) {
    const Square square = LowestBit(bits);
    bits &= bits - 1;
    return square;
}

// No position with the material a game can reach is known to need more than 256 slots, but a
// set-up position is not proven to stay below it: a move beyond the capacity is dropped rather
// than written past the list.
inline void Append(MoveList& list, Move move) {
    if (list.count < MaxMoves) list.moves[++list.count] = move;
}

inline Move CaptureFlag(const Position& position, Square to) {
    return position.board[to] != 0 ? MOVE_CAPTURE : 0;
}

// The promotion order of every generator but the evasion pushes.
inline void AppendPromotions(MoveList& list, Move base) {
    Append(list, base | MOVE_PROMOTE_QUEEN);
    Append(list, base | MOVE_PROMOTE_KNIGHT);
    Append(list, base | MOVE_PROMOTE_ROOK);
    Append(list, base | MOVE_PROMOTE_BISHOP);
}

inline void AppendPawnMove(MoveList& list, Square from, Square to, Move flags) {
    const Move base = MakeMoveWord(from, to) | flags;
    if (SquareMask[to] & PromotionRanks)
        AppendPromotions(list, base);
    else
        Append(list, base);
}

// One pawn set at a time: every target of the set, the pawn sitting `back` squares behind it.
inline void AppendPawnSet(MoveList& list, Bitboard targets, int back, Move flags) {
    while (targets) {
        const Square to = PopLowest(targets);
        AppendPawnMove(list, to - back, to, flags);
    }
}

inline void AppendPieceMoves(const Position& position, MoveList& list, Square from,
                             Bitboard targets) {
    while (targets) {
        const Square to = PopLowest(targets);
        Append(list, MakeMoveWord(from, to) | CaptureFlag(position, to));
    }
}

inline Bitboard PushForward(Colour side, Bitboard pawns) {
    return side == White ? pawns << 8 : pawns >> 8;
}
inline Bitboard PushBack(Colour side, Bitboard squares) {
    return side == White ? squares >> 8 : squares << 8;
}
// Pawn captures towards file a and towards file h, by the capturing side.
inline Bitboard CapturesTowardsA(Colour side, Bitboard pawns) {
    pawns &= ~FileMask[0];
    return side == White ? pawns << 7 : pawns >> 9;
}
inline Bitboard CapturesTowardsH(Colour side, Bitboard pawns) {
    pawns &= ~FileMask[7];
    return side == White ? pawns << 9 : pawns >> 7;
}
constexpr int TowardsABack(Colour side) {
    return side == White ? 7 : -9;
}
constexpr int TowardsHBack(Colour side) {
    return side == White ? 9 : -7;
}
constexpr int PushBackDistance(Colour side) {
    return side == White ? 8 : -8;
}

// A move stays on the line through its from-square and the square e when it moves toward e
// or away from it along that line.
inline bool LeavesLine(Square from, Square to, Square e) {
    return !(Between[from][e] & SquareMask[to]) && !(Between[to][e] & SquareMask[from]);
}

enum Wing { Kingside, Queenside };

// Castling on a wing with its right, an empty path and an unattacked crossed square. The king's
// own destination is left to the after-make test that every king move gets; the caller has
// made sure that the side is not in check.
inline bool CastlingOpen(const Position& position, Colour side, Wing wing) {
    const bool kingside = wing == Kingside;
    return (position.castleRights &
            (kingside ? CastleKingsideRight[side] : CastleQueensideRight[side])) &&
           (position.occupied &
            (kingside ? CastleKingsideEmpty[side] : CastleQueensideEmpty[side])) == 0 &&
           !IsSquareAttacked(position, side ^ 1,
                             kingside ? CastleKingsidePass[side] : CastleQueensidePass[side]);
}

inline void AppendEnPassant(const Position& position, MoveList& list, Colour side) {
    if (position.epSquare < 0) return;
    const Square ep = position.epSquare;
    Bitboard pawns = PawnAttacks[side ^ 1][ep] & position.pieceBB[SignOf(side)];
    while (pawns) Append(list, MakeMoveWord(PopLowest(pawns), ep) | MOVE_CAPTURE);
}

// Knights, bishops, rooks, queens of the side to move, those in `movers` only, to the targets.
void AppendOfficerMoves(const Position& position, MoveList& list, Bitboard movers,
                        Bitboard targets) {
    const int sign = SignOf(position.sideToMove);
    for (Bitboard pieces = position.pieceBB[Knight * sign] & movers; pieces;) {
        const Square from = PopLowest(pieces);
        AppendPieceMoves(position, list, from, KnightAttacks[from] & targets);
    }
    for (Bitboard pieces = position.pieceBB[Bishop * sign] & movers; pieces;) {
        const Square from = PopLowest(pieces);
        AppendPieceMoves(position, list, from, BishopAttacks(position, from) & targets);
    }
    for (Bitboard pieces = position.pieceBB[Rook * sign] & movers; pieces;) {
        const Square from = PopLowest(pieces);
        AppendPieceMoves(position, list, from, RookAttacks(position, from) & targets);
    }
    for (Bitboard pieces = position.pieceBB[Queen * sign] & movers; pieces;) {
        const Square from = PopLowest(pieces);
        AppendPieceMoves(position, list, from, QueenAttacks(position, from) & targets);
    }
}

// Pawn captures and en passant, the last steps shared by both quiescence generators.
void AppendPawnCaptures(const Position& position, MoveList& list, Colour side) {
    const Bitboard pawns = position.pieceBB[SignOf(side)];
    const Bitboard enemy = position.colorBB[side ^ 1];
    AppendPawnSet(list, CapturesTowardsA(side, pawns) & enemy, TowardsABack(side), MOVE_CAPTURE);
    AppendPawnSet(list, CapturesTowardsH(side, pawns) & enemy, TowardsHBack(side), MOVE_CAPTURE);
    AppendEnPassant(position, list, side);
}

// The king taken off the four occupancies, the board and the piece sets left as they are: a
// slider's line then runs on through the king's square, so that a step along it away from the
// slider shows as attacked.
inline void LiftKing(Position& position, Square king) {
    position.occupied &= ClearMask[king];
    position.occupiedR90 &= ClearMaskR90[king];
    position.occupiedR45 &= ClearMaskR45[king];
    position.occupiedR315 &= ClearMaskR315[king];
}
inline void PutBackKing(Position& position, Square king) {
    position.occupied |= SquareMask[king];
    position.occupiedR90 |= SquareMaskR90[king];
    position.occupiedR45 |= SquareMaskR45[king];
    position.occupiedR315 |= SquareMaskR315[king];
}

// Makes the move to see whether it checks: for castling, en passant and promotions the check
// squares cannot show it (the rook, the removed pawn, the new piece).
bool MoveChecks(Position& position, Colour side, Move move) {
    UndoRecord undo;
    SaveState(position, undo);
    MakeMove(side, move, position, undo);
    const bool checks = IsSquareAttacked(position, side, position.kingSquare[side ^ 1]);
    UnmakeMove(side, position, undo);
    return checks;
}

}  // namespace

void GenerateAllMoves(const Position& position, MoveList& list) {
    list.count = 0;
    const Colour side = position.sideToMove;
    const int sign = SignOf(side);
    const Bitboard own = position.colorBB[side];
    const Bitboard notOwn = ~own;
    const Bitboard empty = ~position.occupied;

    // Knights, bishops, rooks, queens, king
    AppendOfficerMoves(position, list, ~Bitboard{0}, notOwn);
    const Square king = position.kingSquare[side];
    AppendPieceMoves(position, list, king, KingAttacks[king] & notOwn);

    // Single pushes, double pushes, captures towards file a, towards file h, en passant
    const Bitboard pawns = position.pieceBB[Pawn * sign];
    const int back = PushBackDistance(side);
    const Bitboard singles = PushForward(side, pawns) & empty;
    AppendPawnSet(list, singles, back, 0);
    const Bitboard doubles = PushForward(side, singles & RankMask[side == White ? 2 : 5]) & empty;
    AppendPawnSet(list, doubles, 2 * back, 0);
    AppendPawnCaptures(position, list, side);

    // Castling: only the crossed square is tested here; the king's own destination is left to
    // the after-make test that every king move gets.
    if ((position.castleRights & CastleRightsOf[side]) == 0 || position.inCheck) return;
    if (CastlingOpen(position, side, Kingside)) Append(list, CastleKingsideMove[side]);
    if (CastlingOpen(position, side, Queenside)) Append(list, CastleQueensideMove[side]);
}

void GenerateCaptures(const Position& position, MoveList& list) {
    list.count = 0;
    const Colour side = position.sideToMove;
    const int sign = SignOf(side);
    const Bitboard enemy = position.colorBB[side ^ 1];

    // Knights, bishops, rooks, queens, king: captures only
    AppendOfficerMoves(position, list, ~Bitboard{0}, enemy);
    const Square king = position.kingSquare[side];
    AppendPieceMoves(position, list, king, KingAttacks[king] & enemy);

    // Promotions by push, then pawn captures and en passant
    const Bitboard pawns = position.pieceBB[Pawn * sign];
    const Bitboard seventh = RankMask[side == White ? 6 : 1];
    AppendPawnSet(list, PushForward(side, pawns & seventh) & ~position.occupied,
                  PushBackDistance(side), 0);
    AppendPawnCaptures(position, list, side);
}

void GenerateCapturesAndChecks(Position& position, MoveList& list, const CheckInfo& checkInfo) {
    list.count = 0;
    const Colour side = position.sideToMove;
    const int sign = SignOf(side);
    const Bitboard own = position.colorBB[side];
    const Bitboard enemy = position.colorBB[side ^ 1];
    const Bitboard notOwn = ~own;
    const Bitboard empty = ~position.occupied;
    const Square enemyKing = position.kingSquare[side ^ 1];
    const Bitboard discoverers = checkInfo.blockers[side ^ 1];

    // Knights, bishops, rooks: a piece that can uncover a check keeps all its moves
    const auto appendChecking = [&](PieceCode kind, Square from, Bitboard attacks) {
        Bitboard targets = attacks & notOwn;
        if (!(discoverers & SquareMask[from]))
            targets &= checkInfo.checkSquares[kind * sign] | enemy;
        AppendPieceMoves(position, list, from, targets);
    };
    for (Bitboard pieces = position.pieceBB[Knight * sign]; pieces;) {
        const Square from = PopLowest(pieces);
        appendChecking(Knight, from, KnightAttacks[from]);
    }
    for (Bitboard pieces = position.pieceBB[Bishop * sign]; pieces;) {
        const Square from = PopLowest(pieces);
        appendChecking(Bishop, from, BishopAttacks(position, from));
    }
    for (Bitboard pieces = position.pieceBB[Rook * sign]; pieces;) {
        const Square from = PopLowest(pieces);
        appendChecking(Rook, from, RookAttacks(position, from));
    }
    // Queens: a queen never uncovers a check of its own side worth a separate test
    for (Bitboard pieces = position.pieceBB[Queen * sign]; pieces;) {
        const Square from = PopLowest(pieces);
        AppendPieceMoves(position, list, from,
                         (RookAttacks(position, from) | BishopAttacks(position, from)) & notOwn &
                             (checkInfo.checkSquares[Queen * sign] | enemy));
    }

    // Pawn captures towards file a, towards file h, en passant
    AppendPawnCaptures(position, list, side);

    // King: captures, and steps off the line of a slider it hides
    const Square king = position.kingSquare[side];
    const bool kingDiscovers = (discoverers & SquareMask[king]) != 0;
    Bitboard kingTargets = KingAttacks[king] & notOwn;
    if (!kingDiscovers) kingTargets &= enemy;
    while (kingTargets) {
        const Square to = PopLowest(kingTargets);
        if (!kingDiscovers || position.board[to] != 0 || LeavesLine(king, to, enemyKing))
            Append(list, MakeMoveWord(king, to) | CaptureFlag(position, to));
    }

    // Single pushes: direct checks, promotions and discovered checks
    const Bitboard pawns = position.pieceBB[Pawn * sign];
    const Bitboard pawnChecks = checkInfo.checkSquares[Pawn * sign];
    const int back = PushBackDistance(side);
    Bitboard singles = PushForward(side, pawns & (PushBack(side, pawnChecks) |
                                                  RankMask[side == White ? 6 : 1] | discoverers)) &
                       empty;
    while (singles) {
        const Square to = PopLowest(singles);
        const Square from = to - back;
        if (!(discoverers & SquareMask[from]) || LeavesLine(from, to, enemyKing))
            AppendPawnMove(list, from, to, 0);
    }

    // Double pushes
    Bitboard doubles =
        PushForward(side, PushForward(side, pawns & RankMask[side == White ? 1 : 6] &
                                                (PushBack(side, PushBack(side, pawnChecks)) |
                                                 discoverers)) &
                              empty) &
        empty;
    while (doubles) {
        const Square to = PopLowest(doubles);
        const Square from = to - 2 * back;
        if (!(discoverers & SquareMask[from]) || LeavesLine(from, to, enemyKing))
            AppendPawnMove(list, from, to, 0);
    }

    // Castling that gives check
    if ((position.castleRights & CastleRightsOf[side]) == 0 || position.inCheck) return;
    if (CastlingOpen(position, side, Kingside) &&
        MoveChecks(position, side, CastleKingsideMove[side]))
        Append(list, CastleKingsideMove[side]);
    if (CastlingOpen(position, side, Queenside) &&
        MoveChecks(position, side, CastleQueensideMove[side]))
        Append(list, CastleQueensideMove[side]);
}

void GenerateEvasions(Position& position, MoveList& list, const CheckInfo& checkInfo) {
    list.count = 0;
    const Colour side = position.sideToMove;
    const int sign = SignOf(side);
    const Square king = position.kingSquare[side];
    const Bitboard own = position.colorBB[side];

    // King moves, tested with the king lifted so that a checking slider's line runs through
    // the king's square and the king cannot retreat along it.
    LiftKing(position, king);
    for (Bitboard targets = KingAttacks[king] & ~own; targets;) {
        const Square to = PopLowest(targets);
        if (!IsSquareAttacked(position, side ^ 1, to))
            Append(list, MakeMoveWord(king, to) | CaptureFlag(position, to));
    }
    PutBackKing(position, king);

    // Against a double check only the king can move.
    const Bitboard checkers = Checkers(position, side);
    if (PopCount(checkers) != 1) return;

    // The squares where a capture or an interposition ends the check
    const Square checker = LowestBit(checkers);
    const int checkerKind = position.board[checker] * -sign;
    const Bitboard target =
        checkerKind == Pawn || checkerKind == Knight ? checkers : checkers | Between[king][checker];
    const Bitboard pinned = checkInfo.blockers[side];

    // Knights, bishops, rooks, queens that are not pinned
    AppendOfficerMoves(position, list, ~pinned, target);

    // Pawn captures of the checker
    const Bitboard pawns = position.pieceBB[Pawn * sign] & ~pinned;
    for (Bitboard capturers = PawnAttacks[side ^ 1][checker] & pawns; capturers;) {
        const Square from = PopLowest(capturers);
        AppendPawnMove(list, from, checker, MOVE_CAPTURE);
    }

    // En passant, when the pawn that just made its double step is the checker
    const int back = PushBackDistance(side);
    if (position.epSquare >= 0 &&
        (PawnAttacks[side ^ 1][position.epSquare - back] & SquareMask[king])) {
        const Square ep = position.epSquare;
        for (Bitboard capturers = PawnAttacks[side ^ 1][ep] & pawns; capturers;)
            Append(list, MakeMoveWord(PopLowest(capturers), ep) | MOVE_CAPTURE);
    }

    // Single pushes onto the check line; the promotions here run queen, knight, bishop, rook
    const Bitboard empty = ~position.occupied;
    const Bitboard singles = PushForward(side, pawns) & empty;
    for (Bitboard pushes = singles & target; pushes;) {
        const Square to = PopLowest(pushes);
        const Move base = MakeMoveWord(to - back, to);
        if (SquareMask[to] & PromotionRanks) {
            Append(list, base | MOVE_PROMOTE_QUEEN);
            Append(list, base | MOVE_PROMOTE_KNIGHT);
            Append(list, base | MOVE_PROMOTE_BISHOP);
            Append(list, base | MOVE_PROMOTE_ROOK);
        } else {
            Append(list, base);
        }
    }

    // Double pushes onto the check line
    Bitboard doubles =
        PushForward(side, singles & RankMask[side == White ? 2 : 5]) & empty & target;
    while (doubles) {
        const Square to = PopLowest(doubles);
        Append(list, MakeMoveWord(to - 2 * back, to));
    }
}

void GenerateCandidates(Position& position, MoveList& list, const CheckInfo& checkInfo) {
    if (position.inCheck)
        GenerateEvasions(position, list, checkInfo);
    else
        GenerateAllMoves(position, list);
}

Legality LegalityStatus(const Position& position, const CheckInfo& checkInfo, Move move) {
    const Square from = MoveFrom(move), to = MoveTo(move);
    const Colour side = position.sideToMove;
    // En passant empties two squares, which the pin information cannot see at once. Even as an
    // evasion it is verified: a set-up position may have the double-stepped pawn shield the
    // king from a second piece, which no game reaches but a FEN can state.
    if (IsCapture(move) && position.board[to] == 0) return Legality::LegalIfKingSafe;
    // The evasion generator already leaves out pinned pieces and attacked king squares.
    if (position.inCheck) return Legality::Legal;
    if (from == position.kingSquare[side]) return Legality::LegalIfKingSafe;
    if (checkInfo.blockers[side] & SquareMask[from])
        return LeavesLine(from, to, position.kingSquare[side]) ? Legality::Illegal
                                                               : Legality::Legal;
    return Legality::Legal;
}

bool GivesCheck(Position& position, const CheckInfo& checkInfo, Move move) {
    const Square from = MoveFrom(move), to = MoveTo(move);
    const Colour side = position.sideToMove;
    const PieceCode piece = position.board[from];
    assert(piece * SignOf(side) > 0);
    const Square enemyKing = position.kingSquare[side ^ 1];
    const bool castling = (piece == King || piece == -King) && (from - to == 2 || to - from == 2);

    // Direct check
    if (checkInfo.checkSquares[piece] & SquareMask[to]) return true;
    // Castling, made and tested before the discovery rule: the king may be the piece that
    // hides its own rook from the enemy king, and the rook lands on the line it opened.
    const bool enPassant = IsCapture(move) && position.board[to] == 0;
    if (castling) return MoveChecks(position, side, move);
    // Discovered check
    if (checkInfo.blockers[side ^ 1] & SquareMask[from]) return LeavesLine(from, to, enemyKing);
    // En passant and promotion: the removed pawn or the new piece may give the check
    if (enPassant || MovePromotion(move) != 0) return MoveChecks(position, side, move);
    return false;
}

namespace {

// Whether a move of status LegalIfKingSafe leaves the own king safe, found without playing on
// from it: a king step or castling is safe when its target is not attacked with the king
// lifted; any other such move (en passant, which empties two squares) is made and unmade.
inline bool KingSafeAfter(Position& position, Move move) {
    const Colour side = position.sideToMove;
    const Square king = position.kingSquare[side];
    if (MoveFrom(move) == king) {
        LiftKing(position, king);
        const bool safe = !IsSquareAttacked(position, side ^ 1, MoveTo(move));
        PutBackKing(position, king);
        return safe;
    }
    UndoRecord undo;
    SaveState(position, undo);
    MakeMove(side, move, position, undo);
    const bool safe = !IsSquareAttacked(position, side ^ 1, king);
    UnmakeMove(side, position, undo);
    return safe;
}

}  // namespace

void GenerateLegalMoves(Position& position, MoveList& list) {
    CheckInfo checkInfo;
    ComputeCheckInfo(position, checkInfo);
    MoveList candidates;
    GenerateCandidates(position, candidates, checkInfo);
    list.count = 0;
    for (int i = 1; i <= candidates.count; ++i) {
        const Move move = candidates.moves[i];
        const Legality status = LegalityStatus(position, checkInfo, move);
        if (status == Legality::Illegal) continue;
        if (status == Legality::LegalIfKingSafe && !KingSafeAfter(position, move)) continue;
        Append(list, move);
    }
}

void PlayMove(Position& position, Move move, UndoRecord& undo) {
    CheckInfo checkInfo;
    ComputeCheckInfo(position, checkInfo);
    const bool givesCheck = GivesCheck(position, checkInfo, move);
    SaveState(position, undo);
    MakeClassifiedMove(position, move, Legality::Legal, givesCheck, undo);
}

namespace {

// The moves of a set of pawn targets: a target on the last rank is four promotions.
inline int PawnMoveCount(Bitboard targets) {
    return PopCount(targets) + 3 * PopCount(targets & PromotionRanks);
}

// The targets among the set that keep a piece pinned to its king on the pin's line.
inline int OnLineCount(Square king, Square from, Bitboard targets) {
    int count = 0;
    while (targets) count += !LeavesLine(from, PopLowest(targets), king);
    return count;
}

// The legal moves of a side in check: the evasions are legal as generated, but en passant,
// which empties two squares and is made to find out.
std::uint64_t CountEvasions(Position& position) {
    CheckInfo pins;
    pins.blockers[position.sideToMove] = LineBlockers(position, position.sideToMove);
    pins.blockers[position.sideToMove ^ 1] = 0;
    MoveList list;
    GenerateEvasions(position, list, pins);
    std::uint64_t nodes = list.count;
    if (position.epSquare >= 0)
        for (int i = 1; i <= list.count; ++i) {
            const Move move = list.moves[i];
            if (IsCapture(move) && position.board[MoveTo(move)] == 0 &&
                !KingSafeAfter(position, move))
                --nodes;
        }
    return nodes;
}

// The legal moves of a side not in check, counted without listing them, piece by piece as
// GenerateAllMoves would produce them: the targets of a piece off its king's lines and of the
// pawns off them count by population, a pinned piece's targets one by one on the pin's line;
// en passant, king steps and castling are tested as LegalityStatus and the king-safety test
// would.
std::uint64_t CountMovesOutOfCheck(Position& position) {
    const Colour side = position.sideToMove;
    const int sign = SignOf(side);
    const Square king = position.kingSquare[side];
    const Bitboard notOwn = ~position.colorBB[side];
    const Bitboard enemy = position.colorBB[side ^ 1];
    const Bitboard empty = ~position.occupied;
    const Bitboard pinned = LineBlockers(position, side) & position.colorBB[side];
    const auto pieceMoves = [&](Square from, Bitboard attacks) {
        return pinned & SquareMask[from] ? OnLineCount(king, from, attacks & notOwn)
                                         : PopCount(attacks & notOwn);
    };
    std::uint64_t nodes = 0;

    // A pinned knight never stays on its line.
    for (Bitboard pieces = position.pieceBB[Knight * sign] & ~pinned; pieces;)
        nodes += PopCount(KnightAttacks[PopLowest(pieces)] & notOwn);
    for (Bitboard pieces = position.pieceBB[Bishop * sign]; pieces;) {
        const Square from = PopLowest(pieces);
        nodes += pieceMoves(from, BishopAttacks(position, from));
    }
    for (Bitboard pieces = position.pieceBB[Rook * sign]; pieces;) {
        const Square from = PopLowest(pieces);
        nodes += pieceMoves(from, RookAttacks(position, from));
    }
    for (Bitboard pieces = position.pieceBB[Queen * sign]; pieces;) {
        const Square from = PopLowest(pieces);
        nodes += pieceMoves(from, QueenAttacks(position, from));
    }

    // Pawns: pushes, double pushes and captures
    const Bitboard pawns = position.pieceBB[Pawn * sign];
    const Bitboard doubleRank = RankMask[side == White ? 2 : 5];
    const Bitboard free = pawns & ~pinned;
    const Bitboard singles = PushForward(side, free) & empty;
    nodes += PawnMoveCount(singles) + PopCount(PushForward(side, singles & doubleRank) & empty) +
             PawnMoveCount(CapturesTowardsA(side, free) & enemy) +
             PawnMoveCount(CapturesTowardsH(side, free) & enemy);
    for (Bitboard held = pawns & pinned; held;) {
        const Square from = PopLowest(held);
        const Bitboard single = PushForward(side, SquareMask[from]) & empty;
        Bitboard targets = single | (PushForward(side, single & doubleRank) & empty) |
                           (PawnAttacks[side][from] & enemy);
        while (targets) {
            const Square to = PopLowest(targets);
            if (!LeavesLine(from, to, king)) nodes += SquareMask[to] & PromotionRanks ? 4 : 1;
        }
    }
    if (position.epSquare >= 0) {
        const Square ep = position.epSquare;
        for (Bitboard capturers = PawnAttacks[side ^ 1][ep] & pawns; capturers;)
            nodes += KingSafeAfter(position, MakeMoveWord(PopLowest(capturers), ep) | MOVE_CAPTURE);
    }

    // King steps and castling, with the king lifted
    Bitboard destinations = KingAttacks[king] & notOwn;
    if (position.castleRights & CastleRightsOf[side]) {
        if (CastlingOpen(position, side, Kingside))
            destinations |= SquareMask[MoveTo(CastleKingsideMove[side])];
        if (CastlingOpen(position, side, Queenside))
            destinations |= SquareMask[MoveTo(CastleQueensideMove[side])];
    }
    LiftKing(position, king);
    while (destinations) nodes += !IsSquareAttacked(position, side ^ 1, PopLowest(destinations));
    PutBackKing(position, king);
    return nodes;
}

}  // namespace

std::uint64_t Perft(Position& position, int depth, const PerftStop* stop) {
    if (depth <= 0) return 1;
    // The last ply makes no move: its moves are only counted.
    if (depth == 1)
        return position.inCheck ? CountEvasions(position) : CountMovesOutOfCheck(position);
    MoveList list;
    CheckInfo checkInfo;
    ComputeCheckInfo(position, checkInfo);
    GenerateCandidates(position, list, checkInfo);
    const Colour side = position.sideToMove;
    std::uint64_t nodes = 0;
    for (int i = 1; i <= list.count; ++i) {
        const Move move = list.moves[i];
        const Legality status = LegalityStatus(position, checkInfo, move);
        if (status == Legality::Illegal) continue;
        UndoRecord undo;
        SaveState(position, undo);
        if (!MakeClassifiedMove(position, move, status, GivesCheck(position, checkInfo, move),
                                undo))
            continue;
        nodes += Perft(position, depth - 1, stop);
        UnmakeMove(side, position, undo);
        if (stop != nullptr && stop->stopped(stop->context)) break;
    }
    return nodes;
}

}  // namespace kelvara
