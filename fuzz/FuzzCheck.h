// fuzz/FuzzCheck.h: what the fuzz targets share: the entry points that the fuzzer (or the
// corpus replay) calls, and the one way a target reports a broken property.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "board/Board.h"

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

// Every invariant of the position holds; context says where the run stands.
inline void RequireSound(const Position& position, std::string_view context) {
    const char* fault = PositionFault(position);
    Require(fault == nullptr, fault == nullptr ? "" : fault, context);
}

}  // namespace kelvara
