// board/fen.cpp: the FEN text of a position, read into the record and written from it, and the
// square names that FEN and the move text share.
#include "board/fen.h"

#include <charconv>
#include <memory>

#include "board/Invariants.h"

namespace kelvara {

namespace {

// The castling rights in FEN order, each with its letter.
struct CastleRightText {
    int right;
    char letter;
};
constexpr CastleRightText CastleRightTexts[4] = {
    {CASTLE_WHITE_KINGSIDE, 'K'},
    {CASTLE_WHITE_QUEENSIDE, 'Q'},
    {CASTLE_BLACK_KINGSIDE, 'k'},
    {CASTLE_BLACK_QUEENSIDE, 'q'},
};

// The right a FEN letter stands for, or 0.
int CastleRightOfLetter(char letter) {
    for (const CastleRightText& text : CastleRightTexts)
        if (text.letter == letter) return text.right;
    return 0;
}

constexpr Square RankStartSquare[9] = {-1, 0, 8, 16, 24, 32, 40, 48, 56};

PieceCode CodeOfLetter(char letter) {
    switch (letter) {
        case 'P':
            return Pawn;
        case 'N':
            return Knight;
        case 'B':
            return Bishop;
        case 'R':
            return Rook;
        case 'Q':
            return Queen;
        case 'K':
            return King;
        case 'p':
            return -Pawn;
        case 'n':
            return -Knight;
        case 'b':
            return -Bishop;
        case 'r':
            return -Rook;
        case 'q':
            return -Queen;
        case 'k':
            return -King;
        default:
            return 0;
    }
}

char LetterOfCode(PieceCode code) {
    constexpr const char* letters = "kqrbnp.PNBRQK";
    return letters[code + 6];
}

// A text of digits only.
bool IsNumber(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The six fields of a FEN: placement, side, castling, en passant, halfmove clock, move number.
constexpr int FenFields = 6;

bool Reject(std::string* why, const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
}

// The men of one side that a legal game can produce: at most 16, at most 8 pawns, and no more
// promoted pieces beyond the initial set than pawns missing. This also keeps every piece count
// within the material-key tables (0..10).
bool MaterialIsReachable(const Position& position, Colour colour) {
    const int sign = SignOf(colour);
    const int pawns = PopCount(position.pieceBB[Pawn * sign]);
    const int knights = PopCount(position.pieceBB[Knight * sign]);
    const int bishops = PopCount(position.pieceBB[Bishop * sign]);
    const int rooks = PopCount(position.pieceBB[Rook * sign]);
    const int queens = PopCount(position.pieceBB[Queen * sign]);
    const int men = pawns + knights + bishops + rooks + queens + 1;
    const auto extra = [](int count, int initial) { return count > initial ? count - initial : 0; };
    const int promoted = extra(knights, 2) + extra(bishops, 2) + extra(rooks, 2) + extra(queens, 1);
    return men <= 16 && pawns <= 8 && promoted <= 8 - pawns;
}

}  // namespace

// clang-format off
const char* const SquareNames[64] = {
    "a1", "b1", "c1", "d1", "e1", "f1", "g1", "h1",
    "a2", "b2", "c2", "d2", "e2", "f2", "g2", "h2",
    "a3", "b3", "c3", "d3", "e3", "f3", "g3", "h3",
    "a4", "b4", "c4", "d4", "e4", "f4", "g4", "h4",
    "a5", "b5", "c5", "d5", "e5", "f5", "g5", "h5",
    "a6", "b6", "c6", "d6", "e6", "f6", "g6", "h6",
    "a7", "b7", "c7", "d7", "e7", "f7", "g7", "h7",
    "a8", "b8", "c8", "d8", "e8", "f8", "g8", "h8",
};
// clang-format on

Square SquareFromName(std::string_view text) {
    for (Square square = 0; square < 64; ++square)
        if (text == SquareNames[square]) return square;
    return NoSquare;
}

std::string_view NextWord(std::string_view& text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    std::size_t end = 0;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end);
    return word;
}

bool SetFromFen(std::string_view text, Position& position, std::string* why, int* fullmoveNumber) {
    // The record is about 33 KB: it is built apart, on the heap rather than the stack, and
    // copied into position only when it is sound, so that a refused text leaves it unchanged.
    const std::unique_ptr<Position> built = std::make_unique<Position>();
    Position& scratch = *built;
    if (text.size() < MinFenLength) text = StartFen;
    ClearPosition(scratch);
    scratch.sideToMove = White;
    int kings[2] = {0, 0};
    int fullmove = 1;

    // The fields, separated by runs of blanks. Placement, side to move and castling rights are
    // needed; the en-passant square, the clock and the move number may be left off from the
    // end, as EPD and some interfaces write a position.
    std::string_view fields[FenFields];
    int fieldCount = 0;
    for (std::string_view rest = text;;) {
        const std::string_view field = NextWord(rest);
        if (field.empty()) break;
        if (fieldCount == FenFields) return Reject(why, "malformed FEN: more than six fields");
        fields[fieldCount++] = field;
    }
    if (fieldCount < 3)
        return Reject(why, "malformed FEN: placement, side to move or castling rights missing");

    // Placement: rank by rank from a8, each rank exactly eight squares of pieces and runs of
    // empty squares. Anything else is refused rather than read around (a short rank, a byte
    // that is neither), since a broken text must not become some other position.
    int rank = 8;
    Square square = RankStartSquare[8];
    for (const char c : fields[0]) {
        const int file = square - RankStartSquare[rank];
        if (c >= '1' && c <= '8') {
            if (file + (c - '0') > 8)
                return Reject(why, "malformed FEN: a rank with more than eight squares");
            square += c - '0';
        } else if (c == '/') {
            if (file < 8) return Reject(why, "malformed FEN: a rank with fewer than eight squares");
            if (rank == 1) return Reject(why, "malformed FEN: more than eight ranks");
            --rank;
            square = RankStartSquare[rank];
        } else if (const PieceCode code = CodeOfLetter(c); code != 0) {
            if (file >= 8) return Reject(why, "malformed FEN: a rank with more than eight squares");
            const Colour colour = ColourOf(code);
            if (IsKing(code)) ++kings[colour];
            PutPiece(colour, code, square, scratch);
            ++square;
        } else {
            return Reject(why,
                          "malformed FEN: a placement character not a piece, a digit 1 to 8 or /");
        }
    }
    if (rank > 1) return Reject(why, "malformed FEN: fewer than eight ranks");
    if (square - RankStartSquare[1] < 8)
        return Reject(why, "malformed FEN: a rank with fewer than eight squares");

    // Side to move
    if (fields[1] != "w" && fields[1] != "b")
        return Reject(why, "malformed FEN: the side to move is neither w nor b");
    scratch.sideToMove = fields[1] == "w" ? White : Black;

    // Castling rights: "-" or letters of KQkq
    if (fields[2] != "-")
        for (const char c : fields[2]) {
            const int right = CastleRightOfLetter(c);
            if (right == 0) return Reject(why, "malformed FEN: castling rights not - or of KQkq");
            scratch.castleRights |= right;
        }

    // En-passant square: "-" or a square name
    if (fieldCount > 3 && fields[3] != "-") {
        scratch.epSquare = SquareFromName(fields[3]);
        if (scratch.epSquare < 0)
            return Reject(why, "malformed FEN: the en-passant field is neither - nor a square");
    }

    // Halfmove clock: at most three digits. No game has a longer one, and a clock near the top
    // of its type would overflow as the moves count it up.
    if (fieldCount > 4) {
        const std::string_view clock = fields[4];
        if (clock.size() > 3 || !IsNumber(clock))
            return Reject(why, "malformed FEN: the halfmove clock is not a number below 1000");
        std::from_chars(clock.data(), clock.data() + clock.size(), scratch.halfmoveClock);
    }

    // Move number: a number; 0 and numbers past the int range read as 1.
    if (fieldCount > 5) {
        const std::string_view number = fields[5];
        if (!IsNumber(number)) return Reject(why, "malformed FEN: the move number is not a number");
        int value = 0;
        const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
        if (result.ec == std::errc() && value >= 1) fullmove = value;
    }

    // What the record cannot represent, and what no game can reach
    if (kings[White] != 1 || kings[Black] != 1)
        return Reject(why, "illegal FEN: each side needs exactly one king");
    if ((scratch.pieceBB[Pawn] | scratch.pieceBB[-Pawn]) & (RankMask[0] | RankMask[7]))
        return Reject(why, "illegal FEN: a pawn on the first or last rank");
    if (!MaterialIsReachable(scratch, White) || !MaterialIsReachable(scratch, Black))
        return Reject(why, "illegal FEN: more men than a game can produce");
    scratch.castleRights = PlausibleCastleRights(scratch, scratch.castleRights);
    scratch.epSquare = PlausibleEpSquare(scratch, scratch.epSquare);
    const Colour side = scratch.sideToMove, other = side ^ 1;
    if (IsSquareAttacked(scratch, side, scratch.kingSquare[other]))
        return Reject(why, "illegal FEN: the side not to move is in check");

    // Derived fields
    scratch.inCheck = IsSquareAttacked(scratch, other, scratch.kingSquare[side]);
    scratch.hashKey = ComputeHashKey(scratch);
    scratch.gamePly = 0;
    scratch.keyHistory[0] = scratch.hashKey;
    scratch.pawnKey = ComputePawnKey(scratch);
    scratch.materialKey = ComputeMaterialKey(scratch);
    for (Colour colour = White; colour <= Black; ++colour) {
        const int sign = SignOf(colour);
        scratch.pieceCount[colour] =
            PopCount(scratch.pieceBB[Knight * sign] | scratch.pieceBB[Bishop * sign] |
                     scratch.pieceBB[Rook * sign] | scratch.pieceBB[Queen * sign]);
    }

    position = scratch;
    assert(PositionFault(position) == nullptr);
    if (fullmoveNumber != nullptr) *fullmoveNumber = fullmove;
    return true;
}

std::string PositionToFen(const Position& position, int fullmoveNumber) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const PieceCode code = position.board[8 * rank + file];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += LetterOfCode(code);
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += position.sideToMove == Black ? " b " : " w ";
    if (position.castleRights == 0) fen += '-';
    for (const CastleRightText& text : CastleRightTexts)
        if (position.castleRights & text.right) fen += text.letter;
    fen += ' ';
    fen += position.epSquare >= 0 ? SquareNames[position.epSquare] : "-";
    fen += ' ';
    fen += std::to_string(position.halfmoveClock);
    fen += ' ';
    fen += std::to_string(fullmoveNumber);
    return fen;
}

}  // namespace kelvara
