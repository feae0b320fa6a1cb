// fuzz/FuzzCheck.h: what the fuzz targets share: the entry points that the fuzzer (or the
// corpus replay) calls, the one way a target reports a broken property, and the reading of a
// move text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "board/Board.h"
#include "board/Invariants.h"
#include "board/move.h"
#include "movegen/MoveGen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional, as for the fuzzer: a target without set-up leaves it out, and the replay calls it
// only where it is defined.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace kelvara {

// A broken property ends the run at once, so that the fuzzer keeps the input that broke it
// and the replay test fails on it.
inline void Require(bool holds, const char* property, std::string_view detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "property broken: %s\n%.*s\n", property, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

// A check that names what it found broken found nothing (nullptr); context says where the run
// stands.
inline void RequireNoFault(const char* fault, std::string_view context) {
    Require(fault == nullptr, fault == nullptr ? "" : fault, context);
}

// The legal move of the position that the text names, or NoMove.
inline Move LegalMoveOfText(Position& position, std::string_view text) {
    MoveList legal;
    GenerateLegalMoves(position, legal);
    for (int i = 1; i <= legal.count; ++i)
        if (MoveToText(legal.moves[i]) == text) return legal.moves[i];
    return NoMove;
}

// Every invariant of the position holds.
inline void RequireSound(const Position& position, std::string_view context) {
    RequireNoFault(PositionFault(position), context);
}

}  // namespace kelvara
