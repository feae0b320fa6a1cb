// hash/hash.cpp: the one transposition table, its memory and the replacement rule.
// Nothing here allocates but HashResize, which runs outside the searches and takes the table's
// memory from the platform.
#include "hash/hash.h"

#include <algorithm>
#include <cstring>

#include "platform/Platform.h"

namespace kelvara {

HashTable hashTable = {nullptr, 0, 0, 0};

namespace {

// The table starts on a cache line, and each of its buckets is one.
static_assert(TableAlignment % HashBucketBytes == 0);

// An entry that loses to an entry of the current search by this much is evicted first,
// whatever its depth: results of earlier searches are worth less.
constexpr int StaleEntryBonus = 1024;

std::uint64_t KeyInUse(const Position& position, Move excluded) {
    return excluded != 0 ? position.hashKey ^ ExcludedMoveKey : position.hashKey;
}

HashEntry* BucketOf(std::uint64_t key) {
    assert(HashBucketIndex(key) == static_cast<std::uint32_t>(key) % hashTable.bucketCount);
    return hashTable.entries + HashBucketIndex(key) * HashBucketSize;
}

std::uint16_t Offset16(Score value) {
    assert(value >= -HashScoreOffset && value <= 65535 - HashScoreOffset);
    return static_cast<std::uint16_t>(value + HashScoreOffset);
}

// Depths are stored in eight bits: a negative depth (below the horizon) counts as 0, so that it
// never reads back as a very deep result that nothing could replace.
std::uint8_t Depth8(Depth depth) {
    return static_cast<std::uint8_t>(std::clamp(depth, 0, 255));
}

std::uint8_t GenerationBound(int generation, Bound bound) {
    assert(generation >= 0 && generation < HashGenerations && bound >= BOUND_NONE &&
           bound <= BOUND_EXACT);
    return static_cast<std::uint8_t>(generation | bound << HashBoundShift);
}

int EntryGeneration(const HashEntry& entry) {
    return entry.generationBound & HashGenerationMask;
}

Bound EntryBound(const HashEntry& entry) {
    return static_cast<Bound>(entry.generationBound >> HashBoundShift);
}

// The table of last resort, when the system has not even a page to give: one bucket, which
// is never released.
alignas(HashBucketBytes) HashEntry spareBucket[HashBucketSize];

void ReleaseCurrentTable() {
    if (hashTable.entries != spareBucket)
        ReleaseTableMemory(hashTable.entries, hashTable.bucketCount * HashBucketBytes);
    hashTable = {nullptr, 0, 0, 0};
}

}  // namespace

std::size_t HashResize(std::size_t bucketCount) {
    // The old table goes first: its contents are cleared anyway, and a large table would
    // otherwise need room for both sizes at once.
    ReleaseCurrentTable();
    bucketCount = std::clamp<std::size_t>(bucketCount, 1, MaxHashBuckets);
    void* memory = AllocateTableMemory(bucketCount * HashBucketBytes);
    while (memory == nullptr && bucketCount > 1) {
        bucketCount /= 2;
        memory = AllocateTableMemory(bucketCount * HashBucketBytes);
    }
    if (memory == nullptr) {
        std::memset(static_cast<void*>(spareBucket), 0, sizeof(spareBucket));
        memory = spareBucket;
    }
    hashTable = {static_cast<HashEntry*>(memory), bucketCount, ~std::uint64_t{0} / bucketCount + 1,
                 0};
    return bucketCount;
}

void HashClear() {
    std::memset(static_cast<void*>(hashTable.entries), 0, hashTable.bucketCount * HashBucketBytes);
    hashTable.generation = 0;
}

void HashNewSearch() {
    hashTable.generation = (hashTable.generation + 1) % HashGenerations;
}

void HashRelease() {
    ReleaseCurrentTable();
}

HashHit HashProbe(const Position& position, Move excluded) {
    const std::uint64_t key = KeyInUse(position, excluded);
    const HashEntry* bucket = BucketOf(key);
    for (int i = 0; i < HashBucketSize; ++i) {
        const HashEntry& entry = bucket[i];
        if (entry.key == key)
            return {true,
                    entry.move,
                    entry.depth,
                    EntryBound(entry),
                    entry.score - HashScoreOffset,
                    entry.eval - HashScoreOffset};
    }
    return {};
}

void HashStore(const Position& position, Move excluded, const HashRecord& record) {
    const int generation = hashTable.generation;
    const std::uint64_t key = KeyInUse(position, excluded);
    HashEntry* bucket = BucketOf(key);

    // Same position: the evaluation is always fresh, the search result only when it is at
    // least as deep as the stored one. New position: evict the shallowest entry of an earlier
    // search, else the shallowest of this one; the earlier slot wins a tie. One pass over the
    // bucket finds both, a matching entry taking precedence over any victim.
    HashEntry* victim = bucket;
    int victimValue = -1 << 30;
    for (int i = 0; i < HashBucketSize; ++i) {
        HashEntry& entry = bucket[i];
        if (entry.key == key) {
            entry.eval = Offset16(record.eval);
            if (entry.depth > Depth8(record.depth)) return;
            if (record.move != 0) entry.move = static_cast<std::uint16_t>(record.move);
            entry.score = Offset16(record.score);
            entry.generationBound = GenerationBound(generation, record.bound);
            entry.depth = Depth8(record.depth);
            return;
        }
        const int value =
            (EntryGeneration(entry) != generation ? StaleEntryBonus : 0) - entry.depth;
        if (value > victimValue) {
            victimValue = value;
            victim = bucket + i;
        }
    }
    victim->key = key;
    victim->move = static_cast<std::uint16_t>(record.move);
    victim->score = Offset16(record.score);
    victim->generationBound = GenerationBound(generation, record.bound);
    victim->depth = Depth8(record.depth);
    victim->eval = Offset16(record.eval);
}

Score ScoreToHash(Score score, int ply) {
    if (score >= MateBound) return score + ply;
    if (score <= -MateBound) return score - ply;
    return score;
}

Score ScoreFromHash(Score score, int ply) {
    if (score >= MateBound) return score - ply;
    if (score <= -MateBound) return score + ply;
    return score;
}

}  // namespace kelvara
