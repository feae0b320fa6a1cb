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
    if ((position.castleRights & CastleKingsideRight[side]) &&
        (position.occupied & CastleKingsideEmpty[side]) == 0 &&
        !IsSquareAttacked(position, side ^ 1, CastleKingsidePass[side]))
        Append(list, CastleKingsideMove[side]);
    if ((position.castleRights & CastleQueensideRight[side]) &&
        (position.occupied & CastleQueensideEmpty[side]) == 0 &&
        !IsSquareAttacked(position, side ^ 1, CastleQueensidePass[side]))
        Append(list, CastleQueensideMove[side]);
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
    if ((position.castleRights & CastleKingsideRight[side]) &&
        (position.occupied & CastleKingsideEmpty[side]) == 0 &&
        !IsSquareAttacked(position, side ^ 1, CastleKingsidePass[side]) &&
        MoveChecks(position, side, CastleKingsideMove[side]))
        Append(list, CastleKingsideMove[side]);
    if ((position.castleRights & CastleQueensideRight[side]) &&
        (position.occupied & CastleQueensideEmpty[side]) == 0 &&
        !IsSquareAttacked(position, side ^ 1, CastleQueensidePass[side]) &&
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
    if (checkInfo.blockers[side] & SquareMask[from]) {
        const Square king = position.kingSquare[side];
        return (Between[king][from] & SquareMask[to]) || (Between[king][to] & SquareMask[from])
                   ? Legality::Legal
                   : Legality::Illegal;
    }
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

// The legal moves among the candidates, counted without making them: a king step or castling
// is legal when its target is not attacked with the king lifted, and only an en-passant
// capture, which empties two squares, is made to find out.
std::uint64_t CountLegalMoves(Position& position, const MoveList& list,
                              const CheckInfo& checkInfo) {
    const Colour side = position.sideToMove;
    const Square king = position.kingSquare[side];
    // Most moves are legal at first sight, as LegalityStatus would find: in check every move
    // but en passant (the evasions are legal as generated), otherwise every move but en
    // passant and those of the king and of a piece on a king's line. Those alone are looked at.
    const Bitboard careful = position.inCheck ? 0 : checkInfo.blockers[side] | SquareMask[king];
    const bool enPassantPossible = position.epSquare >= 0;
    std::uint64_t nodes = 0;
    for (int i = 1; i <= list.count; ++i) {
        const Move move = list.moves[i];
        const bool enPassant =
            enPassantPossible && IsCapture(move) && position.board[MoveTo(move)] == 0;
        if (!enPassant && (careful & SquareMask[MoveFrom(move)]) == 0) {
            ++nodes;
            continue;
        }
        const Legality status = LegalityStatus(position, checkInfo, move);
        if (status == Legality::Legal ||
            (status == Legality::LegalIfKingSafe && KingSafeAfter(position, move)))
            ++nodes;
    }
    return nodes;
}

}  // namespace

std::uint64_t Perft(Position& position, int depth, const PerftStop* stop) {
    if (depth <= 0) return 1;
    MoveList list;
    // The last ply makes no move, so it needs no check squares: only the pins of the side to
    // move, which are all that the generators and the legality test read. The check squares
    // stay unwritten: clearing the record took more time than filling the one field.
    if (depth == 1) {
        CheckInfo pins;
        pins.blockers[position.sideToMove] = LineBlockers(position, position.sideToMove);
        pins.blockers[position.sideToMove ^ 1] = 0;
        GenerateCandidates(position, list, pins);
        return CountLegalMoves(position, list, pins);
    }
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
