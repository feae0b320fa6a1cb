// tests/uci/UciTimeTest.cpp: the time budget from the clock values, the limits of a search,
// and the lines that a running or waiting search acts on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "board/Board.h"
#include "platform/Platform.h"
#include "support/StandardInput.h"
#include "uci/Uci.h"
#include "uci/UciConsole.h"

namespace kelvara {
namespace {

TEST(UciTime, BudgetFollowsTheClockOfTheSideToMove) {
    struct Case {
        Colour side;
        ClockValues values;
        std::uint32_t allotted, maximum;
    };
    const Case cases[] = {
        {White, {60000, 1000, 0, 0, 0}, 2000, 7500},  // white's clock, not black's
        {Black, {60000, 1000, 0, 0, 0}, 33, 33},      // below 3 s the maximum is the budget
        {White, {60000, 0, 1000, 0, 0}, 3500, 15000},
        {White, {2400, 0, 1000, 0, 0}, 80, 80},
        {White, {10000, 0, 0, 0, 1}, 5000, 7500},
        {White, {10002, 0, 0, 0, 1}, 5001, 7500},  // the quarter is taken before the three
        {White, {10000, 0, 0, 0, 2}, 2500, 2500},  // the budget never exceeds the maximum
        {White, {3000, 0, 1000, 0, 0}, 100, 750},  // 3 s is no longer short, but not above it
        {White, {3001, 0, 1000, 0, 0}, 650, 750},
        {White, {50000, 0, 0, 0, 25}, 2500, 12500},  // divided by 20, not 25
        {White, {100000, 0, 0, 0, 40}, 5000, 25000},
        {Black, {0, 100000, 0, 0, 40}, 5000, 25000},
        {White, {60000, 0, 0, 0, -3}, 2000, 7500},     // a negative count is no count
        {White, {60000, 0, -1000, 0, 0}, 2000, 7500},  // a negative increment is none
        {White, {-500, 0, 0, 0, 0}, 0, 0},             // a fallen flag: answer at once
        {Black, {60000, -1, 0, 5000, 0}, 0, 0},
        {White, {std::int64_t{1} << 40, 0, 0, 0, 0}, 143165576, 536870911},  // saturates
    };
    static Position position;
    for (const Case& c : cases) {
        const ClockValues& v = c.values;
        SCOPED_TRACE(testing::Message() << v.wtime << " " << v.btime << " " << v.winc << " "
                                        << v.binc << " " << v.movestogo);
        position.sideToMove = c.side;
        SearchBudget budget{};
        AllocateTime(budget, position, v);
        EXPECT_EQ(budget.allottedTime, c.allotted);
        EXPECT_EQ(budget.maximumTime, c.maximum);
    }
}

TEST(UciTime, MoveTimeCapsTheBudgetAndTurnsTheEarlyStopOff) {
    PendingInput pending{};
    SearchControl control = NewSearchControl(pending);
    SetMoveTime(control, 750);
    EXPECT_EQ(control.budget.allottedTime, 750u);
    EXPECT_EQ(control.budget.maximumTime, 750u);
    EXPECT_TRUE(control.limits.fixedTime);

    static Position position;
    position.sideToMove = White;
    control = NewSearchControl(pending);
    AllocateTime(control.budget, position, {60000, 0, 0, 0, 0});  // 2000 and 7500
    SetMoveTime(control, 5000);
    EXPECT_EQ(control.budget.allottedTime, 2000u);  // whichever limit comes first
    EXPECT_EQ(control.budget.maximumTime, 5000u);
}

TEST(UciTime, PonderhitInstallsTheSavedBudget) {
    PendingInput pending{};
    SearchControl control = NewSearchControl(pending);
    control.budget.allottedTime = 3000;
    control.budget.maximumTime = 9000;
    StartPondering(control.budget);
    EXPECT_EQ(control.budget.allottedTime, PonderTime);
    EXPECT_EQ(control.budget.maximumTime, PonderTime);
    EXPECT_TRUE(control.budget.pondering);
    control.budget.startAllottedTime = PonderTime;  // as the search starts it
    EXPECT_TRUE(HandleSearchInput(control, pending, "ponderhit"));
    EXPECT_EQ(control.budget.allottedTime, 3000u);
    EXPECT_EQ(control.budget.maximumTime, 9000u);
    EXPECT_EQ(control.budget.startAllottedTime, 3000u);
    EXPECT_FALSE(control.budget.pondering);
    EXPECT_FALSE(control.state.stopSearch);

    // Outside pondering nothing waits in the saved values: the budget stays.
    control.budget.allottedTime = control.budget.maximumTime = control.budget.startAllottedTime =
        InfiniteTime;
    EXPECT_TRUE(HandleSearchInput(control, pending, "ponderhit"));
    EXPECT_EQ(control.budget.allottedTime, InfiniteTime);
    EXPECT_EQ(control.budget.maximumTime, InfiniteTime);
}

TEST(UciTime, SearchInputStopsQuitsOrAnswersAtOnce) {
    PendingInput pending{};
    SearchControl control = NewSearchControl(pending);
    struct Case {
        const char* line;
        bool endsWait, stops, quits;
        const char* output;
    };
    const Case cases[] = {
        {"stop", true, true, false, ""},
        {"quit", true, true, true, ""},
        {"isready", false, false, false, "readyok\n"},
        {"", false, false, false, ""},
        {"stopp", false, false, false, ""},
        {"debug on", false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        control.state.stopSearch = false;
        pending.quitRequested = false;
        testing::internal::CaptureStdout();
        EXPECT_EQ(HandleSearchInput(control, pending, c.line), c.endsWait);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(control.state.stopSearch, c.stops);
        EXPECT_EQ(pending.quitRequested, c.quits);
        EXPECT_EQ(pending.heldCommand, "");
    }
}

TEST(UciTime, CommandsForAnIdleEngineEndTheSearchAndWaitTheirTurn) {
    PendingInput pending{};
    SearchControl control = NewSearchControl(pending);
    for (const char* line : {"position startpos moves e2e4", "go depth 1", "go", "ucinewgame",
                             "setoption name Hash value 16", "d", "perft 1"}) {
        SCOPED_TRACE(line);
        control.state.stopSearch = control.state.stopRequested = false;
        EXPECT_TRUE(HandleSearchInput(control, pending, line));
        EXPECT_TRUE(control.state.stopSearch);
        EXPECT_TRUE(control.state.stopRequested);
        EXPECT_FALSE(pending.quitRequested);
        EXPECT_EQ(pending.heldCommand, line);
        pending.heldCommand.clear();
    }
}

TEST(UciTime, NodeLimitBringsTheFirstPollForward) {
    PendingInput pending{};
    SearchControl control = NewSearchControl(pending);
    control.limits.nodeLimit = 1234;
    ResetSearchCounters(control);
    EXPECT_EQ(control.state.pollCountdown, 1234);
    EXPECT_EQ(control.state.nodeCount, 0u);
    EXPECT_FALSE(control.state.stopSearch);
    control.limits.nodeLimit = 0;
    ResetSearchCounters(control);
    EXPECT_EQ(control.state.pollCountdown, PollInterval);
    control.limits.nodeLimit = std::uint64_t{1} << 40;  // far beyond one poll interval
    ResetSearchCounters(control);
    EXPECT_EQ(control.state.pollCountdown, PollInterval);
}

// Standard input is a pipe that the test writes into, as a GUI would.
class UciTimePoll : public StandardInputTest {
protected:
    void SetUp() override {
        StandardInputTest::SetUp();
        UsePipe();
        control = NewSearchControl(pending);
        ResetSearchCounters(control);
        control.budget.allottedTime = control.budget.maximumTime =
            control.budget.startAllottedTime = 60000;
    }
    PendingInput pending{};
    SearchControl control{};
};

TEST_F(UciTimePoll, IsreadyIsAnsweredAndTheSearchGoesOn) {
    Send("isready\n");
    testing::internal::CaptureStdout();
    PollInput(control, pending);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
    EXPECT_FALSE(control.state.stopSearch);
    EXPECT_EQ(control.state.pollCountdown, PollInterval);
}

// A burst of lines is read at one poll, so a "stop" behind it takes effect at once; the lines
// after it are left for the command loop.
TEST_F(UciTimePoll, OnePollReadsUpToTheStop) {
    Send("isready\nisready\ndebug on\nstop\nisready\n");
    testing::internal::CaptureStdout();
    PollInput(control, pending);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\nreadyok\n");
    EXPECT_TRUE(control.state.stopSearch);
    ASSERT_TRUE(InputAvailable());
    EXPECT_EQ(ReadInput(), "isready");
}

TEST_F(UciTimePoll, QuitAndEndOfInputStopTheSearchAndEndTheProgram) {
    Send("quit\n");
    PollInput(control, pending);
    EXPECT_TRUE(control.state.stopSearch);
    EXPECT_TRUE(pending.quitRequested);

    control.state.stopSearch = pending.quitRequested = false;
    EndInput();
    PollInput(control, pending);
    EXPECT_TRUE(control.state.stopSearch);
    EXPECT_TRUE(pending.quitRequested);
}

// The search knows nothing of the engine: its countdown reaches the poll through the control
// record's hook, and the poll writes what it read into the record the control was made with.
TEST_F(UciTimePoll, TheSearchPollsThroughItsHookIntoThePendingInput) {
    Send("position startpos\n");
    control.state.pollCountdown = 2;
    CountTowardsPoll(control);
    EXPECT_TRUE(pending.heldCommand.empty());  // not due yet
    CountTowardsPoll(control);
    EXPECT_TRUE(control.state.stopSearch);
    EXPECT_EQ(pending.heldCommand, "position startpos");
}

TEST_F(UciTimePoll, ClockAndNodeLimitStopTheSearch) {
    PollInput(control, pending);
    EXPECT_FALSE(control.state.stopSearch);  // well inside the budget, no input

    control.budget.startTick = Tick() - 2000;
    control.budget.allottedTime = 2000;
    PollInput(control, pending);
    EXPECT_TRUE(control.state.stopSearch);

    control.state.stopSearch = false;
    control.budget.allottedTime = 60000;
    control.state.nodeCount = 100000;
    control.limits.nodeLimit = control.state.nodeCount + PollInterval / 2;
    PollInput(control, pending);
    EXPECT_FALSE(control.state.stopSearch);
    EXPECT_EQ(control.state.pollCountdown, PollInterval / 2);  // the next poll falls on the limit
    control.state.nodeCount += PollInterval / 2;
    PollInput(control, pending);
    EXPECT_TRUE(control.state.stopSearch);
}

TEST_F(UciTimePoll, PonderhitPastTheSavedBudgetStopsAtThatPoll) {
    // Four seconds of pondering, then the opponent plays the expected move; the real budget
    // was three seconds.
    control.budget.startTick = Tick() - 4000;
    control.budget.allottedTime = control.budget.maximumTime = control.budget.startAllottedTime =
        PonderTime;
    control.budget.savedAllottedTime = 3000;
    control.budget.savedMaximumTime = 3000;
    control.budget.pondering = true;
    PollInput(control, pending);
    EXPECT_FALSE(control.state.stopSearch);  // still pondering: the ponder budget holds
    Send("ponderhit\n");
    PollInput(control, pending);
    EXPECT_FALSE(control.budget.pondering);
    EXPECT_EQ(control.budget.allottedTime, 3000u);
    EXPECT_TRUE(control.state.stopSearch);
}

TEST_F(UciTimePoll, WaitAnswersIsreadyAndEndsOnStopPonderhitOrQuit) {
    for (const char* last : {"stop", "ponderhit", "quit"}) {
        SCOPED_TRACE(last);
        control.state.stopSearch = pending.quitRequested = false;
        Send("isready\ndebug on\n" + std::string(last) + "\nisready\n");
        testing::internal::CaptureStdout();
        WaitForStop(control, pending);
        // The line after the ending one is left for the command loop.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
        ASSERT_TRUE(InputAvailable());
        EXPECT_EQ(ReadInput(), "isready");
    }
}

}  // namespace
}  // namespace kelvara
