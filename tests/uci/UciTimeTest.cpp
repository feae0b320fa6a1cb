// tests/uci/UciTimeTest.cpp: the time budget from the clock values, the limits of a search,
// and the lines that a running or waiting search acts on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "board/Board.h"
#include "uci/Uci.h"

namespace kelvara {
namespace {

TEST(UciTime, BudgetFollowsTheClockOfTheSideToMove) {
    struct Case {
        Colour side;
        std::int64_t wtime, btime, winc, binc, movestogo;
        std::uint32_t allotted, maximum;
    };
    const Case cases[] = {
        {White, 60000, 1000, 0, 0, 0, 2000, 7500},  // white's clock, not black's
        {Black, 60000, 1000, 0, 0, 0, 33, 33},      // below 3 s the maximum is the budget
        {White, 60000, 0, 1000, 0, 0, 3500, 15000},
        {White, 2400, 0, 1000, 0, 0, 80, 80},
        {White, 10000, 0, 0, 0, 1, 5000, 7500},
        {White, 10002, 0, 0, 0, 1, 5001, 7500},  // the quarter is taken before the three
        {White, 10000, 0, 0, 0, 2, 2500, 2500},  // the budget never exceeds the maximum
        {White, 3000, 0, 1000, 0, 0, 100, 750},  // 3 s is no longer short, but not above it
        {White, 3001, 0, 1000, 0, 0, 650, 750},
        {White, 50000, 0, 0, 0, 25, 2500, 12500},  // divided by 20, not 25
        {White, 100000, 0, 0, 0, 40, 5000, 25000},
        {Black, 0, 100000, 0, 0, 40, 5000, 25000},
        {White, 60000, 0, 0, 0, -3, 2000, 7500},     // a negative count is no count
        {White, 60000, 0, -1000, 0, 0, 2000, 7500},  // a negative increment is none
        {White, -500, 0, 0, 0, 0, 0, 0},             // a fallen flag: answer at once
        {Black, 60000, -1, 0, 5000, 0, 0, 0},
        {White, std::int64_t{1} << 40, 0, 0, 0, 0, 143165576, 536870911},  // saturates
    };
    static Position position;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wtime << " " << c.btime << " " << c.winc << " "
                                        << c.binc << " " << c.movestogo);
        position.sideToMove = c.side;
        AllocateTime(position, c.wtime, c.btime, c.winc, c.binc, c.movestogo);
        EXPECT_EQ(allottedTime, c.allotted);
        EXPECT_EQ(maximumTime, c.maximum);
    }
}

TEST(UciTime, MoveTimeCapsTheBudgetAndTurnsTheEarlyStopOff) {
    ClearSearchLimits();
    SetMoveTime(750);
    EXPECT_EQ(allottedTime, 750u);
    EXPECT_EQ(maximumTime, 750u);
    EXPECT_TRUE(fixedTime);

    static Position position;
    position.sideToMove = White;
    ClearSearchLimits();
    AllocateTime(position, 60000, 0, 0, 0, 0);  // 2000 and 7500
    SetMoveTime(5000);
    EXPECT_EQ(allottedTime, 2000u);  // whichever limit comes first
    EXPECT_EQ(maximumTime, 5000u);
}

TEST(UciTime, PonderhitInstallsTheSavedBudget) {
    ClearSearchLimits();
    savedAllottedTime = 3000;
    savedMaximumTime = 9000;
    allottedTime = maximumTime = startAllottedTime = PonderTime;
    pondering = true;
    EXPECT_TRUE(HandleSearchInput("ponderhit"));
    EXPECT_EQ(allottedTime, 3000u);
    EXPECT_EQ(maximumTime, 9000u);
    EXPECT_EQ(startAllottedTime, 3000u);
    EXPECT_FALSE(pondering);
    EXPECT_FALSE(stopSearch);

    // Outside pondering nothing waits in the saved values: the budget stays.
    allottedTime = maximumTime = startAllottedTime = InfiniteTime;
    EXPECT_TRUE(HandleSearchInput("ponderhit"));
    EXPECT_EQ(allottedTime, InfiniteTime);
    EXPECT_EQ(maximumTime, InfiniteTime);
}

TEST(UciTime, SearchInputStopsQuitsOrAnswersAtOnce) {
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
        stopSearch = false;
        quitRequested = false;
        testing::internal::CaptureStdout();
        EXPECT_EQ(HandleSearchInput(c.line), c.endsWait);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(stopSearch, c.stops);
        EXPECT_EQ(quitRequested, c.quits);
        EXPECT_EQ(heldCommand, "");
    }
    stopSearch = quitRequested = false;
}

TEST(UciTime, CommandsForAnIdleEngineEndTheSearchAndWaitTheirTurn) {
    for (const char* line : {"position startpos moves e2e4", "go depth 1", "go", "ucinewgame",
                             "setoption name Hash value 16", "d", "perft 1"}) {
        SCOPED_TRACE(line);
        stopSearch = stopRequested = false;
        EXPECT_TRUE(HandleSearchInput(line));
        EXPECT_TRUE(stopSearch);
        EXPECT_TRUE(stopRequested);
        EXPECT_FALSE(quitRequested);
        EXPECT_EQ(heldCommand, line);
        heldCommand.clear();
    }
    stopSearch = stopRequested = false;
}

TEST(UciTime, NodeLimitBringsTheFirstPollForward) {
    ClearSearchLimits();
    nodeLimit = 1234;
    ResetSearchCounters();
    EXPECT_EQ(pollCountdown, 1234);
    EXPECT_EQ(nodeCount, 0u);
    EXPECT_FALSE(stopSearch);
    nodeLimit = 0;
    ResetSearchCounters();
    EXPECT_EQ(pollCountdown, PollInterval);
    nodeLimit = std::uint64_t{1} << 40;  // far beyond one poll interval
    ResetSearchCounters();
    EXPECT_EQ(pollCountdown, PollInterval);
    ClearSearchLimits();
}

// Standard input becomes a pipe that the test writes into, as a GUI would.
class UciTimePoll : public testing::Test {
protected:
    void SetUp() override {
        savedInput = dup(0);
        ASSERT_GE(savedInput, 0);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        dup2(ends[0], 0);
        close(ends[0]);
        writer = ends[1];
        InitConsole();
        ClearSearchLimits();
        ResetSearchCounters();
        quitRequested = false;
        searchStartTick = Tick();
        allottedTime = maximumTime = startAllottedTime = 60000;
    }
    void TearDown() override {
        if (writer >= 0) close(writer);
        dup2(savedInput, 0);
        close(savedInput);
        InitConsole();
        ClearSearchLimits();
        stopSearch = quitRequested = false;
    }
    void Send(std::string_view bytes) {
        ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    int savedInput = -1, writer = -1;
};

TEST_F(UciTimePoll, IsreadyIsAnsweredAndTheSearchGoesOn) {
    Send("isready\n");
    testing::internal::CaptureStdout();
    PollInput();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
    EXPECT_FALSE(stopSearch);
    EXPECT_EQ(pollCountdown, PollInterval);
}

// A burst of lines is read at one poll, so a "stop" behind it takes effect at once; the lines
// after it are left for the command loop.
TEST_F(UciTimePoll, OnePollReadsUpToTheStop) {
    Send("isready\nisready\ndebug on\nstop\nisready\n");
    testing::internal::CaptureStdout();
    PollInput();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\nreadyok\n");
    EXPECT_TRUE(stopSearch);
    ASSERT_TRUE(InputAvailable());
    EXPECT_EQ(ReadInput(), "isready");
}

TEST_F(UciTimePoll, QuitAndEndOfInputStopTheSearchAndEndTheProgram) {
    Send("quit\n");
    PollInput();
    EXPECT_TRUE(stopSearch);
    EXPECT_TRUE(quitRequested);

    stopSearch = quitRequested = false;
    close(writer);
    writer = -1;
    PollInput();
    EXPECT_TRUE(stopSearch);
    EXPECT_TRUE(quitRequested);
}

TEST_F(UciTimePoll, ClockAndNodeLimitStopTheSearch) {
    PollInput();
    EXPECT_FALSE(stopSearch);  // well inside the budget, no input

    searchStartTick = Tick() - 2000;
    allottedTime = 2000;
    PollInput();
    EXPECT_TRUE(stopSearch);

    stopSearch = false;
    allottedTime = 60000;
    nodeCount = 100000;
    nodeLimit = nodeCount + PollInterval / 2;
    PollInput();
    EXPECT_FALSE(stopSearch);
    EXPECT_EQ(pollCountdown, PollInterval / 2);  // the next poll falls on the limit
    nodeCount += PollInterval / 2;
    PollInput();
    EXPECT_TRUE(stopSearch);
}

TEST_F(UciTimePoll, PonderhitPastTheSavedBudgetStopsAtThatPoll) {
    // Four seconds of pondering, then the opponent plays the expected move; the real budget
    // was three seconds.
    searchStartTick = Tick() - 4000;
    allottedTime = maximumTime = startAllottedTime = PonderTime;
    savedAllottedTime = 3000;
    savedMaximumTime = 3000;
    pondering = true;
    PollInput();
    EXPECT_FALSE(stopSearch);  // still pondering: the ponder budget holds
    Send("ponderhit\n");
    PollInput();
    EXPECT_FALSE(pondering);
    EXPECT_EQ(allottedTime, 3000u);
    EXPECT_TRUE(stopSearch);
}

TEST_F(UciTimePoll, WaitAnswersIsreadyAndEndsOnStopPonderhitOrQuit) {
    for (const char* last : {"stop", "ponderhit", "quit"}) {
        SCOPED_TRACE(last);
        stopSearch = quitRequested = false;
        Send("isready\ndebug on\n" + std::string(last) + "\nisready\n");
        testing::internal::CaptureStdout();
        WaitForStop();
        // The line after the ending one is left for the command loop.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "readyok\n");
        ASSERT_TRUE(InputAvailable());
        EXPECT_EQ(ReadInput(), "isready");
    }
}

}  // namespace
}  // namespace kelvara
