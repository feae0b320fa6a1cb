// tests/board/moveTest.cpp: coordinate move text both ways.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/move.h"

namespace kelvara {
namespace {

// Checks packed move words and coordinate text against two separate tables of hand-built
// expectations, so an error in one direction cannot hide behind the other. Writing needs only the
// word; reading also needs a position, because the text does not say whether a move captures.
TEST(Move, MoveToTextWritesPromotionLetters) {
    // The capture flag leaves no trace in the text, and a pawn as promotion piece adds no letter.
    const struct {
        Move move;
        const char* text;
    } cases[] = {
        {MakeMoveWord(E7, E8) + MOVE_PROMOTE_QUEEN, "e7e8q"},
        {MakeMoveWord(E7, E8), "e7e8"},
        {MakeMoveWord(A2, A1) + MOVE_PROMOTE_KNIGHT + MOVE_CAPTURE, "a2a1n"},
        {MakeMoveWord(H7, H8) + MOVE_PROMOTE_BISHOP, "h7h8b"},
        {MakeMoveWord(H7, G8) + MOVE_PROMOTE_ROOK, "h7g8r"},
        {MakeMoveWord(B2, B4) + PromotionFlag(Pawn), "b2b4"},
        {NoMove, "a1a1"},
    };
    for (const auto& c : cases) EXPECT_EQ(MoveToText(c.move), c.text);
}

TEST(Move, TextToMoveTakesTheCaptureFlagFromTheBoard) {
    static Position position;
    // The expected flags depend on this board: a8 holds a rook, b8 is empty, and e5d6 captures
    // only through the en passant square, d6 itself being empty.
    ASSERT_TRUE(SetFromFen("r3k2r/1P6/8/3pP3/8/8/8/R3K2R w KQkq d6 0 1", position));
    const struct {
        const char* text;
        Move move;
    } cases[] = {
        {"e5d6", MakeMoveWord(E5, D6) | MOVE_CAPTURE},  // en passant
        {"e1g1", MakeMoveWord(E1, G1)},                 // castling carries no flag
        {"a1a8", MakeMoveWord(A1, A8) | MOVE_CAPTURE},
        {"b7a8q", MakeMoveWord(B7, A8) | MOVE_PROMOTE_QUEEN | MOVE_CAPTURE},
        {"b7b8n", MakeMoveWord(B7, B8) | MOVE_PROMOTE_KNIGHT},
        {"b7b8Q", MakeMoveWord(B7, B8)},  // upper case: no promotion
        {"b7b8qq", MakeMoveWord(B7, B8)},
        {"e5e6", MakeMoveWord(E5, E6)},
        // Texts that name no two squares are no move at all
        {"0000", NoMove},
        {"e2", NoMove},
        {"", NoMove},
        {"e9e4", NoMove},
        {"z1a1", NoMove},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToMove(c.text, position), c.move) << c.text;
}

}  // namespace
}  // namespace kelvara
