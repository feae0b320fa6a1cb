// board/move.cpp: the coordinate move text of the protocol.
#include "board/move.h"

#include "board/fen.h"

namespace kelvara {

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
