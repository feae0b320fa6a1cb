// uci/UciTime.cpp: the time budget of a search, its limits, and the poll through which the
// single-threaded search watches the clock and its input.
#include <algorithm>

#include "board/Board.h"
#include "platform/Platform.h"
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
    std::int64_t suddenDeath;  // no increment and no moves to go
    std::int64_t suddenDeathMaximum;
    std::int64_t increment;       // with an increment: a share of the clock ...
    std::int64_t incrementShare;  // ... plus a share of the increment
    std::int64_t incrementMaximum;
    std::int64_t lastMove;          // one move to go; its maximum is three quarters of the clock
    std::int64_t movesToGoMaximum;  // several moves to go
};
constexpr TimeDivisors Divisors = {
    .suddenDeath = 30,
    .suddenDeathMaximum = 8,
    .increment = 20,
    .incrementShare = 2,
    .incrementMaximum = 4,
    .lastMove = 2,
    .movesToGoMaximum = 4,
};

// Three quarters of a time, taken as three whole quarters: each quarter rounds down.
constexpr std::int64_t ThreeQuarters(std::int64_t time) {
    return time / 4 * 3;
}
static_assert(ThreeQuarters(10000) == 7500 && ThreeQuarters(7) == 3);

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

// The hook through which the search calls the poll.
void PollHook(SearchControl& control, void* context) {
    PollInput(control, *static_cast<PendingInput*>(context));
}

}  // namespace

SearchControl NewSearchControl(PendingInput& pending) {
    SearchControl control{};
    control.budget.allottedTime = control.budget.maximumTime = InfiniteTime;
    control.state.pollCountdown = PollInterval;
    control.hooks.poll = PollHook;
    control.hooks.context = &pending;
    control.hooks.tick = Tick;
    control.hooks.writeLine = WriteLine;
    control.budget.startTick = Tick();
    return control;
}

void AllocateTime(SearchBudget& budget, const Position& position, const ClockValues& values) {
    const bool white = position.sideToMove == White;
    const std::int64_t time = ClockValue(white ? values.wtime : values.btime);
    const std::int64_t inc = ClockValue(white ? values.winc : values.binc);
    // A count of 0 or less would give no budget or a negative one: treat it as absent.
    const std::int64_t movestogo = std::max<std::int64_t>(values.movestogo, 0);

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
        maximum = ThreeQuarters(time);
    } else {
        allotted = movestogo < MovesToGoCap ? time / movestogo : time / MovesToGoCap;
        maximum = time / Divisors.movesToGoMaximum;
    }
    if (time < LowClock) maximum = allotted;
    if (maximum < allotted) allotted = maximum;
    budget.allottedTime = Budget(allotted);
    budget.maximumTime = Budget(maximum);
}

void StartPondering(SearchBudget& budget) {
    budget.savedAllottedTime = budget.allottedTime;
    budget.savedMaximumTime = budget.maximumTime;
    budget.allottedTime = budget.maximumTime = PonderTime;
    budget.pondering = true;
}

void SetMoveTime(SearchControl& control, std::int64_t milliseconds) {
    const std::uint32_t limit = Budget(milliseconds);
    control.budget.allottedTime = std::min(control.budget.allottedTime, limit);
    control.budget.maximumTime = std::min(control.budget.maximumTime, limit);
    control.limits.fixedTime = true;
}

bool HandleSearchInput(SearchControl& control, PendingInput& pending, std::string_view line) {
    if (line == "stop") {
        control.state.stopSearch = control.state.stopRequested = true;
        return true;
    }
    if (line == "quit") {
        // The protocol asks to quit as soon as possible: the search answers, then the
        // program ends.
        control.state.stopSearch = control.state.stopRequested = true;
        pending.quitRequested = true;
        return true;
    }
    if (line == "ponderhit") {
        // Outside pondering there is no budget waiting, and the line only ends a wait.
        ApplyPonderhit(control.budget);
        return true;
    }
    // A GUI that checks on the engine mid-search must get its answer at once.
    if (line == "isready") WriteLine("readyok");
    if (NeedsIdleEngine(line)) {
        // A GUI that sends a new position or search without "stop" is done with this one.
        // Dropping the line would leave its "go" without an answer or search a stale position;
        // so the search ends as if stopped, and the line runs next.
        pending.heldCommand.assign(line);
        control.state.stopSearch = control.state.stopRequested = true;
        return true;
    }
    return false;  // anything else is dropped, as the command loop would ignore it
}

void PollInput(SearchControl& control, PendingInput& pending) {
    // Read before the clock test, so that a "ponderhit" arriving past the saved budget stops
    // the search at this poll and not one poll later.
    // Every line already waiting is read, so that a burst of "isready" cannot hold a "stop"
    // back for many polls. Reading ends with the search: the input after a "stop" or a held
    // command waits for the command loop, in order.
    while (!control.state.stopSearch && InputAvailable())
        HandleSearchInput(control, pending, ReadInput());
    CheckSearchLimits(control);
    control.state.pollCountdown = CountdownToNextPoll(control);
}

void WaitForStop(SearchControl& control, PendingInput& pending) {
    for (;;) {
        if (InputAvailable()) {
            if (HandleSearchInput(control, pending, ReadInput())) return;
        } else {
            IdleWait();  // wakes as soon as input arrives
        }
    }
}

}  // namespace kelvara
