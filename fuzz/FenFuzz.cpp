// fuzz/FenFuzz.cpp: the FEN reader on arbitrary text. A refused text leaves the position it
// was read into exactly as it was; an accepted one gives a sound position that comes back
// unchanged through the FEN written from it.
#include <cstring>
#include <string>
#include <string_view>

#include "board/Board.h"
#include "board/Invariants.h"
#include "board/fen.h"
#include "fuzz/FuzzCheck.h"

namespace kelvara {
namespace {

// The position a text is read into: castling rights, an en-passant square and a clock, so that
// a refused text has every field to spoil.
constexpr const char* GameFen = "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6 7 30";

// Records of about 33 KB each: kept off the stack.
Position position, before, again;

}  // namespace
}  // namespace kelvara

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvara;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Require(SetFromFen(GameFen, position), "the game FEN is accepted");
    std::memcpy(&before, &position, sizeof position);

    std::string why;
    int fullmove = 0;
    if (!SetFromFen(text, position, &why, &fullmove)) {
        Require(std::memcmp(&before, &position, sizeof position) == 0,
                "a refused FEN leaves the position bit for bit", text);
        Require(!why.empty(), "a refused FEN says why", text);
        return 0;
    }
    RequireSound(position, text);
    Require(fullmove >= 1, "the move number is at least 1", text);

    // Round trip through the FEN that the position prints
    const std::string fen = PositionToFen(position, fullmove);
    int fullmoveAgain = 0;
    Require(SetFromFen(fen, again, &why, &fullmoveAgain), "the written FEN is accepted", fen);
    const char* difference = PositionDifference(again, position);
    Require(difference == nullptr, "the written FEN reads back the same position", fen);
    Require(fullmoveAgain == fullmove, "the written FEN keeps the move number", fen);
    Require(PositionToFen(again, fullmoveAgain) == fen, "the written FEN is a fixed point", fen);
    return 0;
}
