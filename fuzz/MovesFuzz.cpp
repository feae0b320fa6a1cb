// fuzz/MovesFuzz.cpp: move texts played on a position as the "position ... moves" command plays
// them. The first line of the input is a FEN (the start position when it is refused), the rest
// a list of move texts. The invariants hold after every move and every unmake, unmaking all of
// them gives back the set-up position field for field, and the command's own move-list reader
// ends on the same position after the same number of moves.
#include <string>
#include <string_view>

#include "board/Board.h"
#include "board/Invariants.h"
#include "board/fen.h"
#include "board/move.h"
#include "fuzz/FuzzCheck.h"
#include "movegen/MoveGen.h"
#include "uci/Uci.h"

namespace kelvara {
namespace {

// Longer inputs are not tried: at five bytes a move they stay below the ply at which the game
// history is trimmed, which would end the unmake chain.
constexpr std::size_t MaxInput = 4096;
static_assert(MaxInput / 5 < KeyHistoryTrimPly);

// Records of about 33 KB each, and one undo record per move the input can hold: kept off the
// stack.
Position position, start;
Engine engine;
UndoRecord undos[MaxInput / 5 + 1];
Colour sides[MaxInput / 5 + 1];

}  // namespace
}  // namespace kelvara

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvara;
    if (size > MaxInput) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = std::min(input.find('\n'), input.size());
    const std::string_view fen = input.substr(0, lineEnd);
    const std::string_view movesText = input.substr(std::min(lineEnd + 1, input.size()));
    if (!SetFromFen(fen, position)) SetFromFen(StartFen, position);
    start = position;

    // Play: the command's words, up to the first text that is no legal move
    int played = 0;
    std::string_view rest = movesText;
    for (std::string_view text = NextWord(rest); !text.empty(); text = NextWord(rest)) {
        const Move move = LegalMoveOfText(position, text);
        if (move == NoMove) break;
        Require(TextToMove(text, position) == move, "the text reads as the legal move", text);
        // Made as the search makes its moves: classified, with the check flag from GivesCheck
        CheckInfo checkInfo;
        ComputeCheckInfo(position, checkInfo);
        const Legality status = LegalityStatus(position, checkInfo, move);
        Require(status != Legality::Illegal, "a legal move is not classified illegal", text);
        sides[played] = position.sideToMove;
        SaveState(position, undos[played]);
        Require(MakeClassifiedMove(position, move, status, GivesCheck(position, checkInfo, move),
                                   undos[played]),
                "a legal move is made", text);
        ++played;
        RequireSound(position, text);
    }

    // The command's reader on the same text
    ResetEngine(engine);
    engine.position = start;
    Require(ApplyMoveList(engine, movesText) == played, "the command plays as many moves", input);
    Require(PositionDifference(engine.position, position) == nullptr,
            "the command reaches the same position", input);

    // Unmake everything
    while (played > 0) {
        --played;
        UnmakeMove(sides[played], position, undos[played]);
        RequireSound(position, "unmake");
    }
    const char* difference = PositionDifference(position, start);
    Require(difference == nullptr, "unmaking every move restores the set-up position",
            difference == nullptr ? "" : difference);
    return 0;
}
