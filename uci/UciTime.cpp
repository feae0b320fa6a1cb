// uci/UciTime.cpp: the time budget of a search, its limits, and the poll through which the
// single-threaded search watches the clock and its input.
#include <algorithm>

#include "board/Board.h"
#include "uci/Uci.h"

namespace kelvara {

std::uint64_t nodeCount = 0;
int pollCountdown = PollInterval;
bool stopSearch = false;
bool stopRequested = false;
std::uint32_t searchStartTick = 0;
std::uint32_t allottedTime = 0;
std::uint32_t maximumTime = 0;
std::uint32_t startAllottedTime = 0;
std::uint32_t savedAllottedTime = 0;
std::uint32_t savedMaximumTime = 0;
bool pondering = false;
bool infiniteSearch = false;
bool fixedTime = false;
std::uint64_t nodeLimit = 0;

namespace {

// Below this clock the maximum budget collapses onto the normal one: no time to spare.
constexpr std::int64_t LowClock = 3000;
// From this many moves to go on the budget no longer shrinks with the count.
constexpr std::int64_t MovesToGoCap = 20;

constexpr std::int64_t MillisecondsMax = 0xFFFFFFFF;

// Clock values arrive from the GUI unchecked. A negative clock (sent once a flag has fallen)
// reads as 0, so the search answers at once instead of never reaching its budget; values past
// the 32-bit tick range saturate.
std::int64_t ClockValue(std::int64_t value) {
    return std::clamp<std::int64_t>(value, 0, MillisecondsMax);
}

std::uint32_t Budget(std::int64_t value) {
    return static_cast<std::uint32_t>(ClockValue(value));
}

// The first poll comes no later than the node limit, so "go nodes" stops on the count.
int CountdownToNextPoll() {
    if (nodeLimit == 0 || nodeCount >= nodeLimit) return PollInterval;
    return static_cast<int>(std::min<std::uint64_t>(PollInterval, nodeLimit - nodeCount));
}

}  // namespace

void ClearSearchLimits() {
    allottedTime = maximumTime = InfiniteTime;
    pondering = infiniteSearch = fixedTime = false;
    nodeLimit = 0;
}

void AllocateTime(const Position& position, std::int64_t wtime, std::int64_t btime,
                  std::int64_t winc, std::int64_t binc, std::int64_t movestogo) {
    const bool white = position.sideToMove == White;
    const std::int64_t time = ClockValue(white ? wtime : btime);
    const std::int64_t inc = ClockValue(white ? winc : binc);
    // A count of 0 or less would give no budget or a negative one: treat it as absent.
    if (movestogo < 0) movestogo = 0;

    std::int64_t allotted, maximum;
    if (movestogo == 0) {
        if (inc <= 0) {
            allotted = time / 30;
            maximum = time / 8;
        } else {
            allotted = time > LowClock ? time / 20 + inc / 2 : time / 30;
            maximum = time / 4;
        }
    } else if (movestogo == 1) {
        allotted = time / 2;
        maximum = (time / 4) * 3;
    } else {
        allotted = movestogo < MovesToGoCap ? time / movestogo : time / MovesToGoCap;
        maximum = time / 4;
    }
    if (time < LowClock) maximum = allotted;
    if (maximum < allotted) allotted = maximum;
    allottedTime = Budget(allotted);
    maximumTime = Budget(maximum);
}

void SetMoveTime(std::int64_t milliseconds) {
    const std::uint32_t limit = Budget(milliseconds);
    allottedTime = std::min(allottedTime, limit);
    maximumTime = std::min(maximumTime, limit);
    fixedTime = true;
}

void ResetSearchCounters() {
    nodeCount = 0;
    stopSearch = stopRequested = false;
    pollCountdown = CountdownToNextPoll();
}

bool HandleSearchInput(std::string_view line) {
    if (line == "stop") {
        stopSearch = stopRequested = true;
        return true;
    }
    if (line == "quit") {
        // The protocol asks to quit as soon as possible: the search answers, then the
        // program ends.
        stopSearch = stopRequested = true;
        quitRequested = true;
        return true;
    }
    if (line == "ponderhit") {
        // The opponent played the expected move: the clock budget applies from now on,
        // counted from the start of the search, so the time spent pondering is used up.
        // Outside pondering there is no budget waiting, and the line only ends a wait.
        if (pondering) {
            allottedTime = savedAllottedTime;
            maximumTime = savedMaximumTime;
            startAllottedTime = allottedTime;
            pondering = false;
        }
        return true;
    }
    // A GUI that checks on the engine mid-search must get its answer at once.
    if (line == "isready") WriteLine("readyok");
    if (NeedsIdleEngine(line)) {
        // A GUI that sends a new position or search without "stop" is done with this one.
        // Dropping the line would leave its "go" without an answer or search a stale position;
        // so the search ends as if stopped, and the line runs next.
        heldCommand.assign(line);
        stopSearch = stopRequested = true;
        return true;
    }
    return false;  // anything else is dropped, as the command loop would ignore it
}

void PollInput() {
    // Read before the clock test, so that a "ponderhit" arriving past the saved budget stops
    // the search at this poll and not one poll later.
    // Every line already waiting is read, so that a burst of "isready" cannot hold a "stop"
    // back for many polls. Reading ends with the search: the input after a "stop" or a held
    // command waits for the command loop, in order.
    while (!stopSearch && InputAvailable()) HandleSearchInput(ReadInput());
    const std::uint32_t elapsed = Tick() - searchStartTick;
    if (elapsed >= allottedTime) stopSearch = true;
    if (nodeLimit != 0 && nodeCount >= nodeLimit) stopSearch = true;
    pollCountdown = CountdownToNextPoll();
}

void WaitForStop() {
    if (stopSearch) return;
    for (;;) {
        if (InputAvailable()) {
            if (HandleSearchInput(ReadInput())) return;
        } else {
            IdleWait();  // wakes as soon as input arrives
        }
    }
}

}  // namespace kelvara
