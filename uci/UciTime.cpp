// uci/UciTime.cpp: the time budget of a search, its limits, and the poll through which the
// single-threaded search watches the clock and its input.
#include <algorithm>
#include <utility>

#include "board/Board.h"
#include "search/Search.h"
#include "uci/Uci.h"
#include "uci/UciConsole.h"

namespace kelvara {

namespace {

// Below this clock the maximum budget collapses onto the normal one: no time to spare.
constexpr std::int64_t LowClock = 3000;
// From this many moves to go on the budget no longer shrinks with the count.
constexpr std::int64_t MovesToGoCap = 20;

// The parts of the clock that the budgets take, by kind of time control. The normal budget
// leaves time for the moves still to come; the maximum, the most a single unstable move may
// take, stays a fraction of the clock so that one move never empties it.
struct TimeDivisors {
    std::int64_t suddenDeath;         // no increment, no moves to go: time / 30
    std::int64_t suddenDeathMaximum;  // time / 8
    std::int64_t increment;           // with an increment: time / 20 ...
    std::int64_t incrementShare;      // ... plus inc / 2
    std::int64_t incrementMaximum;    // time / 4
    std::int64_t lastMove;            // one move to go: time / 2
    std::int64_t lastMoveQuarter;     // the maximum: three quarters, (time / 4) * 3, ...
    std::int64_t lastMoveQuarters;    // ... the quarter rounded down first
    std::int64_t movesToGoMaximum;    // several moves to go: time / 4
};
constexpr TimeDivisors Divisors = {
    .suddenDeath = 30,
    .suddenDeathMaximum = 8,
    .increment = 20,
    .incrementShare = 2,
    .incrementMaximum = 4,
    .lastMove = 2,
    .lastMoveQuarter = 4,
    .lastMoveQuarters = 3,
    .movesToGoMaximum = 4,
};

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

}  // namespace

SearchClock NewSearchClock() {
    SearchClock clock{};
    clock.allottedTime = clock.maximumTime = InfiniteTime;
    clock.pollCountdown = PollInterval;
    clock.poll = PollInput;
    clock.tick = Tick;
    clock.writeLine = WriteLine;
    clock.startTick = Tick();
    return clock;
}

void AllocateTime(SearchClock& clock, const Position& position, std::int64_t wtime,
                  std::int64_t btime, std::int64_t winc, std::int64_t binc,
                  std::int64_t movestogo) {
    const bool white = position.sideToMove == White;
    const std::int64_t time = ClockValue(white ? wtime : btime);
    const std::int64_t inc = ClockValue(white ? winc : binc);
    // A count of 0 or less would give no budget or a negative one: treat it as absent.
    if (movestogo < 0) movestogo = 0;

    std::int64_t allotted, maximum;
    if (movestogo == 0) {
        if (inc <= 0) {
            allotted = time / Divisors.suddenDeath;
            maximum = time / Divisors.suddenDeathMaximum;
        } else {
            allotted = time > LowClock ? time / Divisors.increment + inc / Divisors.incrementShare
                                       : time / Divisors.suddenDeath;
            maximum = time / Divisors.incrementMaximum;
        }
    } else if (movestogo == 1) {
        allotted = time / Divisors.lastMove;
        maximum = (time / Divisors.lastMoveQuarter) * Divisors.lastMoveQuarters;
    } else {
        allotted = movestogo < MovesToGoCap ? time / movestogo : time / MovesToGoCap;
        maximum = time / Divisors.movesToGoMaximum;
    }
    if (time < LowClock) maximum = allotted;
    if (maximum < allotted) allotted = maximum;
    clock.allottedTime = Budget(allotted);
    clock.maximumTime = Budget(maximum);
}

void SetMoveTime(SearchClock& clock, std::int64_t milliseconds) {
    const std::uint32_t limit = Budget(milliseconds);
    clock.allottedTime = std::min(clock.allottedTime, limit);
    clock.maximumTime = std::min(clock.maximumTime, limit);
    clock.fixedTime = true;
}

bool HandleSearchInput(SearchClock& clock, std::string_view line) {
    if (line == "stop") {
        clock.stopSearch = clock.stopRequested = true;
        return true;
    }
    if (line == "quit") {
        // The protocol asks to quit as soon as possible: the search answers, then the
        // program ends.
        clock.stopSearch = clock.stopRequested = true;
        clock.quitRequested = true;
        return true;
    }
    if (line == "ponderhit") {
        // The opponent played the expected move: the clock budget applies from now on,
        // counted from the start of the search, so the time spent pondering is used up.
        // Outside pondering there is no budget waiting, and the line only ends a wait.
        if (clock.pondering) {
            clock.allottedTime = clock.savedAllottedTime;
            clock.maximumTime = clock.savedMaximumTime;
            clock.startAllottedTime = clock.allottedTime;
            clock.pondering = false;
        }
        return true;
    }
    // A GUI that checks on the engine mid-search must get its answer at once.
    if (line == "isready") WriteLine("readyok");
    if (NeedsIdleEngine(line)) {
        // A GUI that sends a new position or search without "stop" is done with this one.
        // Dropping the line would leave its "go" without an answer or search a stale position;
        // so the search ends as if stopped, and the line runs next.
        clock.heldCommand.assign(line);
        clock.stopSearch = clock.stopRequested = true;
        return true;
    }
    return false;  // anything else is dropped, as the command loop would ignore it
}

void PollInput(SearchClock& clock) {
    // Read before the clock test, so that a "ponderhit" arriving past the saved budget stops
    // the search at this poll and not one poll later.
    // Every line already waiting is read, so that a burst of "isready" cannot hold a "stop"
    // back for many polls. Reading ends with the search: the input after a "stop" or a held
    // command waits for the command loop, in order.
    while (!clock.stopSearch && InputAvailable()) HandleSearchInput(clock, ReadInput());
    const std::uint32_t elapsed = clock.tick() - clock.startTick;
    if (elapsed >= clock.allottedTime) clock.stopSearch = true;
    if (clock.nodeLimit != 0 && clock.nodeCount >= clock.nodeLimit) clock.stopSearch = true;
    clock.pollCountdown = CountdownToNextPoll(clock);
}

void TakePollResults(SearchClock& clock, Engine& engine) {
    if (clock.quitRequested) engine.quitRequested = true;
    if (!clock.heldCommand.empty()) engine.heldCommand = std::move(clock.heldCommand);
}

void WaitForStop(SearchClock& clock) {
    for (;;) {
        if (InputAvailable()) {
            if (HandleSearchInput(clock, ReadInput())) return;
        } else {
            IdleWait();  // wakes as soon as input arrives
        }
    }
}

}  // namespace kelvara
