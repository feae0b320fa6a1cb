// tests/hash/hashTest.cpp: the transposition table: probe and store with the replacement rule,
// generations, resizing, and the mate-score conversion.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "hash/hash.h"
#include "support/EngineProcess.h"

namespace kelvara {
namespace {

// Keys that share bucket 0 of a table of any power-of-two size up to 2^20 buckets: only the
// high halves differ.
constexpr std::uint64_t KeyInBucketZero(std::uint32_t tag) {
    return static_cast<std::uint64_t>(tag) << 32;
}

class Hash : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(HashResize(1024)); }
    static void TearDownTestSuite() { HashResize(HashBucketsPerMegabyte); }
    void SetUp() override { HashClear(); }

    static Position& At(std::uint64_t key) {
        static Position position;  // only hashKey is read
        position.hashKey = key;
        return position;
    }
    static void Store(std::uint64_t key, Depth depth, Move move = 0, Score score = 0,
                      Bound bound = BOUND_EXACT, Score eval = 0) {
        HashStore(At(key), NoMove, {score, depth, bound, move, eval});
    }
    static HashHit Find(std::uint64_t key, Move excluded = 0) {
        return HashProbe(At(key), excluded);
    }
    // Every field of what the probe of the key finds.
    static void ExpectFound(std::uint64_t key, const HashHit& expected) {
        const HashHit hit = Find(key);
        ASSERT_TRUE(hit.found);
        EXPECT_EQ(hit.move, expected.move);
        EXPECT_EQ(hit.depth, expected.depth);
        EXPECT_EQ(hit.bound, expected.bound);
        EXPECT_EQ(hit.score, expected.score);
        EXPECT_EQ(hit.eval, expected.eval);
    }
};

TEST_F(Hash, ClearEmptiesTheTableAndResetsTheGeneration) {
    Store(0x1234, 8);
    HashNewSearch();
    HashNewSearch();
    HashClear();
    EXPECT_EQ(hashTable.generation, 0);
    EXPECT_FALSE(Find(0x1234).found);
}

TEST_F(Hash, GenerationsCycleThroughThirtyOneValues) {
    for (int i = 1; i <= 30; ++i) {
        HashNewSearch();
        EXPECT_EQ(hashTable.generation, i);
    }
    HashNewSearch();
    EXPECT_EQ(hashTable.generation, 0);
}

TEST_F(Hash, StoredFieldsReadBack) {
    constexpr Move move = 0x8000 | (36 << 6) | 12;
    Store(0xfedcba9876543210ULL, 14, move, -31990, BOUND_LOWER, -250);
    ExpectFound(0xfedcba9876543210ULL, {true, move, 14, BOUND_LOWER, -31990, -250});
}

TEST_F(Hash, AShallowerResultRefreshesOnlyTheEval) {
    Store(0x77, 10, 100, 50, BOUND_EXACT, 20);
    Store(0x77, 6, 200, -80, BOUND_UPPER, 35);
    ExpectFound(0x77, {true, 100, 10, BOUND_EXACT, 50, 35});
}

TEST_F(Hash, ADeeperResultWithoutAMoveKeepsTheStoredMove) {
    Store(0x77, 4, 300, 10, BOUND_LOWER, 0);
    Store(0x77, 6, 0, 40, BOUND_UPPER, 5);
    ExpectFound(0x77, {true, 300, 6, BOUND_UPPER, 40, 5});
}

TEST_F(Hash, ANewKeyReplacesTheFirstShallowestEntryOfTheSearch) {
    const Depth depths[4] = {9, 3, 7, 3};
    for (std::uint32_t i = 0; i < 4; ++i) Store(KeyInBucketZero(i + 1), depths[i]);
    Store(KeyInBucketZero(9), 5);
    EXPECT_FALSE(Find(KeyInBucketZero(2)).found);
    for (std::uint32_t tag : {1u, 3u, 4u, 9u}) EXPECT_TRUE(Find(KeyInBucketZero(tag)).found);
}

// A store stamps the generation of the search that makes it: the three shallow entries
// written again after HashNewSearch stay, the deep one of the search before goes.
TEST_F(Hash, ANewKeyEvictsAnEntryOfAnEarlierSearchFirst) {
    const Depth depths[4] = {1, 20, 1, 1};
    for (std::uint32_t i = 0; i < 4; ++i) Store(KeyInBucketZero(i + 1), depths[i]);
    HashNewSearch();
    for (std::uint32_t tag : {1u, 3u, 4u}) Store(KeyInBucketZero(tag), 1);
    Store(KeyInBucketZero(9), 1);
    EXPECT_FALSE(Find(KeyInBucketZero(2)).found);
    for (std::uint32_t tag : {1u, 3u, 4u, 9u}) EXPECT_TRUE(Find(KeyInBucketZero(tag)).found);
}

TEST_F(Hash, NegativeDepthsAreStoredAsZero) {
    Store(0x55, -3);
    const HashHit hit = Find(0x55);
    ASSERT_TRUE(hit.found);
    EXPECT_EQ(hit.depth, 0);
    Store(0x55, 0, 9, 1);  // a later result at depth 0 still replaces it
    EXPECT_EQ(Find(0x55).move, 9);
}

TEST_F(Hash, TheExcludedMoveKeySeparatesResults) {
    Store(0x4242, 8, 123);
    EXPECT_FALSE(Find(0x4242, 777).found);
    HashStore(At(0x4242), 777, {0, 3, BOUND_LOWER, 456, 0});
    EXPECT_EQ(Find(0x4242, 777).move, 456);
    EXPECT_EQ(Find(0x4242).move, 123);
    EXPECT_EQ(Find(0x4242 ^ ExcludedMoveKey).move, 456);
}

TEST_F(Hash, ResizeClearsAndNeverLeavesAnEmptyTable) {
    Store(0x99, 4);
    ASSERT_TRUE(HashResize(0));
    EXPECT_EQ(hashTable.bucketCount, 1u);
    EXPECT_FALSE(Find(0x99).found);
    Store(0x99, 4);  // every key lands in the one bucket
    EXPECT_TRUE(Find(0x99).found);
    ASSERT_TRUE(HashResize(1024));
}

// A size the system refuses is halved until it is granted. The refusal is real, in a child
// process whose address space is capped at 200 MB above what it uses without a table: 512 and
// 256 MB cannot be had there, 128 MB can, and the table it gets works.
TEST(HashMemory, ARefusedSizeIsHalvedUntilTheSystemGrantsIt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HashRelease();
        const long used = ProcessStatusKilobytes(0, "VmSize");
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(used + 200 * 1024) * 1024;
        if (used < 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        if (HashResize(512 * HashBucketsPerMegabyte) != 128 * HashBucketsPerMegabyte) _exit(3);
        Position position{};
        position.hashKey = 0x123456789ULL;
        HashStore(position, NoMove, {5, 7, BOUND_EXACT, 77, 0});
        _exit(HashProbe(position, 0).move == 77 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no limit, 3: not 128 MB, 4: the table fails";
}

// The bucket index multiplies by a reciprocal instead of dividing: it must be the remainder of
// the key's low half for every table size, a power of two or not, up to the largest table.
TEST(HashIndex, TheBucketIsTheLowHalfOfTheKeyModuloTheBucketCount) {
    constexpr std::size_t Counts[] = {1, 3, 1024, 16384 * 9, 16384 * 100 + 7, 8388607, 8388608};
    std::vector<std::uint64_t> keys = {
        0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFFULL, 0x123456789ABCDEF0ULL};
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    for (int i = 0; i < 10000; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        keys.push_back(state);
    }
    for (const std::size_t count : Counts) {
        ASSERT_TRUE(HashResize(count));
        for (const std::uint64_t key : keys) {
            SCOPED_TRACE(testing::Message() << count << " buckets, key " << key);
            ASSERT_EQ(HashBucketIndex(key), static_cast<std::uint32_t>(key) % count);
        }
    }
    ASSERT_TRUE(HashResize(1024));
}

// A heap keeps freed blocks of a few tens of megabytes for later requests, so a table that went
// through the heap would leave the resident size higher with every resize. Each table here is
// cleared, as a new game does, so that all its pages are resident before the next resize.
TEST(HashMemory, ResizedTablesGiveTheirMemoryBack) {
    // Mostly small tables, which a heap is the most eager to keep, and the largest now and then.
    constexpr std::size_t Megabytes[] = {8,  512, 9, 10, 12, 16, 20, 24, 31, 33,
                                         48, 64,  8, 11, 14, 18, 22, 28, 32, 40};
    constexpr int Resizes = 600;
    ASSERT_TRUE(HashResize(64 * HashBucketsPerMegabyte));
    HashClear();
    const long before = ProcessStatusKilobytes(0, "VmRSS");
    if (before < 0) GTEST_SKIP() << "no resident size on this system";
    for (int i = 0; i < Resizes; ++i) {
        ASSERT_TRUE(HashResize(Megabytes[i % std::size(Megabytes)] * HashBucketsPerMegabyte));
        HashClear();
    }
    ASSERT_TRUE(HashResize(64 * HashBucketsPerMegabyte));
    HashClear();
    EXPECT_LE(ProcessStatusKilobytes(0, "VmRSS"), before + 4096);
}

TEST(HashScore, MateScoresCountFromTheNodeInTheTable) {
    constexpr Score mate = 32000 - 9;
    EXPECT_EQ(ScoreToHash(mate, 5), mate + 5);
    EXPECT_EQ(ScoreFromHash(mate + 5, 7), mate - 2);
    EXPECT_EQ(ScoreToHash(-mate, 5), -mate - 5);
    EXPECT_EQ(ScoreFromHash(-mate - 5, 7), -mate + 2);
    EXPECT_EQ(ScoreToHash(MateBound, 3), MateBound + 3);
    EXPECT_EQ(ScoreToHash(MateBound - 1, 3), MateBound - 1);
    EXPECT_EQ(ScoreToHash(100, 5), 100);
    EXPECT_EQ(ScoreFromHash(-100, 5), -100);
}

}  // namespace
}  // namespace kelvara
