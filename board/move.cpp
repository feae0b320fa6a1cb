// board/move.cpp: square names and the coordinate move text of the protocol.
#include "board/move.h"

namespace kelvara {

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

namespace {

// The letter of each promotion kind, by the value of the promotion field; 0 where the field
// names no piece a pawn can become.
constexpr char PromotionLetter[8] = {0, 0, 'n', 'b', 'r', 'q', 0, 0};
static_assert(PromotionLetter[Knight] == 'n' && PromotionLetter[Queen] == 'q');

}  // namespace

std::string MoveToText(Move move) {
    std::string text = SquareNames[MoveFrom(move)];
    text += SquareNames[MoveTo(move)];
    if (const char letter = PromotionLetter[MovePromotion(move)]; letter != 0) text += letter;
    return text;
}

Square SquareFromName(std::string_view text) {
    for (Square square = 0; square < 64; ++square)
        if (text == SquareNames[square]) return square;
    return NoSquare;
}

Move TextToMove(std::string_view text, const Position& position) {
    // A text that does not start with two square names (the null move "0000" among them) is no
    // move at all: NoMove, which no caller makes.
    if (text.size() < 4) return NoMove;
    const Square from = SquareFromName(text.substr(0, 2)), to = SquareFromName(text.substr(2, 2));
    if (from < 0 || to < 0) return NoMove;
    Move move = MakeMoveWord(from, to);
    if (position.board[to] != 0) move |= MOVE_CAPTURE;
    if ((position.board[from] == Pawn || position.board[from] == -Pawn) && to == position.epSquare)
        move |= MOVE_CAPTURE;
    if (text.size() == 5)
        for (PieceCode kind = Knight; kind <= Queen; ++kind)
            if (text[4] == PromotionLetter[kind]) move |= PromotionFlag(kind);
    return move;
}

}  // namespace kelvara
