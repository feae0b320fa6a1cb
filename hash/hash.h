// hash/hash.h: the transposition table: buckets of four 16-byte entries keyed by the position's
// hash key, the replacement rule, search generations and the mate-score conversion.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/BitBoards.h"
#include "board/Board.h"

namespace kelvara {

// The key, then move and score, then generation, bound, depth and eval. Scores and evals are
// stored offset by HashScoreOffset as unsigned 16-bit values. An entry of all zeros is an empty
// slot.
struct HashEntry {
    std::uint64_t key;  // one word, so that a probe compares a slot's key at once
    std::uint16_t move;
    std::uint16_t score;
    std::uint8_t generationBound;  // generation in bits 0-4, bound from HashBoundShift up
    std::uint8_t depth;            // half plies
    std::uint16_t eval;
};
static_assert(sizeof(HashEntry) == 16);

inline constexpr int HashBucketSize = 4;
// A bucket is one 64-byte cache line, so a megabyte of table holds 16,384 of them.
inline constexpr std::size_t HashBucketBytes = HashBucketSize * sizeof(HashEntry);
inline constexpr std::size_t HashBucketsPerMegabyte = (std::size_t{1} << 20) / HashBucketBytes;
static_assert(HashBucketBytes == 64 && HashBucketsPerMegabyte == 16384);
// The largest table the engine asks for, 32 GB: far above the option's maximum, and a bound that
// keeps the byte count of any request far from overflowing.
inline constexpr std::size_t MaxHashBuckets = std::size_t{1} << 29;
inline constexpr int HashScoreOffset = 32700;
inline constexpr int HashGenerations = 31;  // generations 0..30 cycle
inline constexpr Score MateBound = 31872;   // scores beyond it are mate scores
// Results of a search with one move excluded live under another key.
inline constexpr std::uint64_t ExcludedMoveKey = 0x074925906078199dULL;

// Bound kinds, shared with the search. An exact score is a lower and an upper bound at once; an
// entry with no bound only caches the static evaluation.
enum Bound : int { BOUND_NONE = 0, BOUND_LOWER = 1, BOUND_UPPER = 2, BOUND_EXACT = 3 };
static_assert(BOUND_EXACT == (BOUND_LOWER | BOUND_UPPER));
// What a store passes where it has nothing: the draft of a result that searched no ply below
// the node (a quiescence result, a cached evaluation), and the score of an entry that only
// caches the evaluation (BOUND_NONE).
inline constexpr Depth NoDraft = 0;
inline constexpr Score NoScore = 0;
// An entry's generation and bound share one byte, the bound above the generation.
inline constexpr int HashBoundShift = 5;
inline constexpr std::uint8_t HashGenerationMask = (1 << HashBoundShift) - 1;
static_assert(HashGenerations <= HashGenerationMask && (BOUND_EXACT << HashBoundShift) <= 255);

// The one transposition table, owned here: HashResize and HashRelease set its memory and size,
// HashClear and HashNewSearch its generation, which HashStore stamps on every entry it writes.
struct HashTable {
    HashEntry* entries;
    std::size_t bucketCount;
    // 2^64 / bucketCount rounded up: a bucket index is then two multiplications, not a division.
    std::uint64_t bucketReciprocal;
    int generation;
};
extern HashTable hashTable;

// The bucket of a key: the low 32 bits of the key modulo the bucket count, computed exactly by
// multiplying with the reciprocal (the count stays below 2^32).
inline std::size_t HashBucketIndex(std::uint64_t key) {
    const std::uint64_t fraction = hashTable.bucketReciprocal * static_cast<std::uint32_t>(key);
    const std::uint64_t count = hashTable.bucketCount;
    return ((fraction >> 32) * count + ((fraction & 0xFFFFFFFFu) * count >> 32)) >> 32;
}
// Starts loading the bucket of a key into the cache, so that a probe soon after finds it there.
// WebAssembly has no such instruction: there it does nothing, and work done before a probe no
// longer hides the bucket's load.
inline void HashPrefetch(std::uint64_t key) {
    __builtin_prefetch(hashTable.entries + HashBucketIndex(key) * HashBucketSize);
}
#ifdef __wasm__
inline constexpr bool HashPrefetchLoads = false;
#else
inline constexpr bool HashPrefetchLoads = true;
#endif

// Replaces the table by a cleared one of bucketCount buckets (at least one, at most
// MaxHashBuckets): the old table is released, the new one allocated, its generation 0. When the
// system refuses the size, half as many buckets are asked for, and so on down to one. The result
// is the number of buckets the table got.
std::size_t HashResize(std::size_t bucketCount);
// The buckets of a table of the given size, as the Hash option gives it.
inline constexpr std::size_t HashBucketsOfMegabytes(int megabytes) {
    return static_cast<std::size_t>(megabytes) * HashBucketsPerMegabyte;
}
void HashClear();
void HashNewSearch();
void HashRelease();

// What a probe found: the entry's fields as the search reads them, or found false and the rest
// zero when no entry holds the key.
struct HashHit {
    bool found;
    Move move;
    Depth depth;  // the draft, half plies
    Bound bound;
    Score score;  // node-relative, as stored (ScoreFromHash)
    Score eval;
};

// The entry for the position. A non-zero excluded (the move left out of a verification search)
// selects the excluded-move key.
HashHit HashProbe(const Position& position, Move excluded);
// What a store writes for a position: the search's result with its draft and bound, the move
// found (0 keeps the entry's), and the static evaluation.
struct HashRecord {
    Score score;  // node-relative (ScoreToHash)
    Depth depth;  // the draft, half plies
    Bound bound;
    Move move;
    Score eval;
};
// Stores the record under the position's key, or its excluded-move key for a non-zero excluded;
// the entry gets the current generation.
void HashStore(const Position& position, Move excluded, const HashRecord& record);

Score ScoreToHash(Score score, int ply);
Score ScoreFromHash(Score score, int ply);

}  // namespace kelvara
