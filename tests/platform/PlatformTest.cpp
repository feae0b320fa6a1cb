// tests/platform/PlatformTest.cpp: the platform's table memory, which the tables take as
// zero-filled and aligned: a new transposition table is empty only because its memory comes
// zeroed, and its buckets must each sit on one cache line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/Platform.h"

namespace kelvara {
namespace {

bool AllZero(const unsigned char* bytes, std::size_t count) {
    return std::all_of(bytes, bytes + count, [](unsigned char byte) { return byte == 0; });
}

// Memory given back and asked for again may be the same memory: it must still come zeroed.
// The sizes: smaller than a page, not a whole number of pages, and huge pages' worth.
TEST(Platform, TableMemoryComesZeroedAndAlignedEveryTime) {
    constexpr std::size_t Sizes[] = {64, 3 * 4096 + 64, std::size_t{4} << 20};
    for (const std::size_t bytes : Sizes) {
        SCOPED_TRACE(testing::Message() << bytes << " bytes");
        for (int round = 0; round < 3; ++round) {
            auto* memory = static_cast<unsigned char*>(AllocateTableMemory(bytes));
            ASSERT_NE(memory, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % TableAlignment, 0u);
            EXPECT_TRUE(AllZero(memory, bytes)) << "round " << round;
            std::memset(memory, 0xA5, bytes);
            ReleaseTableMemory(memory, bytes);
        }
    }
    ReleaseTableMemory(nullptr, 64);  // what a table that was never allocated releases
}

}  // namespace
}  // namespace kelvara
