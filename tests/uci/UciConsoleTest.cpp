// tests/uci/UciConsoleTest.cpp: line framing of the console layer, with standard input replaced
// by a pipe (bytes arriving in pieces) or a file (everything at once, then the end).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/StandardInput.h"
#include "uci/UciConsole.h"

namespace kelvara {
namespace {

using namespace std::string_literals;

// Checks how raw input bytes become command lines through InputAvailable, WaitForInput and
// ReadInput, and how WriteLine puts replies out. The table cases load a whole input at once and
// collect its lines until "quit", while the pipe test alternates sends and reads to catch a line
// that is reported too early or twice. The length test also captures standard output, because a
// dropped line shows up there and not among the lines read.
class UciConsole : public StandardInputTest {
protected:
    // Every line up to the end of the input, without the final "quit".
    static std::vector<std::string> AllLines() {
        std::vector<std::string> lines;
        // The bound makes input that never yields "quit" end in a failed comparison rather than an
        // endless loop.
        for (int guard = 0; guard < 1000 && InputAvailable(); ++guard) {
            std::string line = ReadInput();
            if (line == "quit") break;
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(UciConsole, FramesLinesEndedByLfOrCrlf) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A lone carriage return ends a line, so "a\rb\n" gives "a" and "b". The s suffix keeps the
    // bytes after the zero byte in the test string; the expected "isr" shows that the rest of that
    // line is discarded.
    const Case cases[] = {
        {"isready\n", {"isready"}},
        {"isready\r\n", {"isready"}},
        {"uci\r\nisready\r\n\r\nquit\r\n", {"uci", "isready", ""}},
        {"  go  wtime 5 \t\n\n", {"go  wtime 5", ""}},
        {"a\rb\n", {"a", "b"}},
        {"isr\0eady\nuci\n"s, {"isr", "uci"}},
        {"go\tdepth\t2\n", {"go depth 2"}},
        {"last line without its end", {"last line without its end"}},
        // Byte-order marks are dropped like blanks at the start of every line
        {"\xEF\xBB\xBFuci\n", {"uci"}},
        {"\xEF\xBB\xBF\r\nuci\n", {"", "uci"}},
        {"uci\n\xEF\xBB\xBFisready\n", {"uci", "isready"}},
        {" \xEF\xBB\xBF\t\xEF\xBB\xBF position startpos\n", {"position startpos"}},
        {"uci \xEF\xBB\xBF\n", {"uci \xEF\xBB\xBF"}},
        {"\xEF\xBBuci\n", {"\xEF\xBBuci"}},
        {"\xEF\xBB", {"\xEF\xBB"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        UseFile(c.bytes);
        EXPECT_EQ(AllLines(), c.lines);
        // The end of the input counts as available and reads as "quit" every time, so a caller
        // that asks again does not block.
        EXPECT_TRUE(InputAvailable());
        EXPECT_EQ(ReadInput(), "quit");
        EXPECT_EQ(ReadInput(), "quit");
    }
}

TEST_F(UciConsole, WaitsForTheLineEndAcrossPieces) {
    UsePipe();
    EXPECT_FALSE(InputAvailable());
    Send("isre");
    EXPECT_FALSE(InputAvailable());
    Send("ady\r");
    // The carriage return alone completes the line, before it is known whether a line feed
    // follows.
    ASSERT_TRUE(InputAvailable());
    EXPECT_EQ(ReadInput(), "isready");
    EXPECT_FALSE(InputAvailable());
    Send("\nuci\n");  // the line feed of the CRLF above: no empty command
    ASSERT_TRUE(InputAvailable());
    EXPECT_EQ(ReadInput(), "uci");
    EXPECT_FALSE(InputAvailable());
    EXPECT_FALSE(WaitForInput(20));
    Send("stop\n");
    EXPECT_TRUE(WaitForInput(60000));
    EXPECT_EQ(ReadInput(), "stop");
    EndInput();
    EXPECT_TRUE(WaitForInput(60000));
    EXPECT_EQ(ReadInput(), "quit");
}

TEST_F(UciConsole, ALongLineIsReadWholeAndAnOverLongOneIsDropped) {
    // 8 + (MaxInputLine - 18) + 10 bytes make exactly MaxInputLine; overLong has one space more.
    const std::string longest = "position" + std::string(MaxInputLine - 18, ' ') + "moves e2e4";
    ASSERT_EQ(longest.size(), MaxInputLine);
    const std::string overLong = "position" + std::string(MaxInputLine - 17, ' ') + "moves d2d4";
    // Capturing starts before the reads, since the notice about a dropped line is written during
    // them.
    testing::internal::CaptureStdout();
    UseFile(longest + "\r\nisready\n" + overLong + "\r\nuci\n" + overLong + "\nd");
    const std::vector<std::string> lines = AllLines();
    const std::string output = testing::internal::GetCapturedStdout();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].size(), longest.size());
    EXPECT_EQ(lines[0].substr(lines[0].size() - 10), "moves e2e4");
    EXPECT_EQ(lines[1], "isready");
    EXPECT_EQ(lines[2], "uci");
    EXPECT_EQ(lines[3], "d");
    EXPECT_EQ(output.rfind("info string ", 0), 0u);
}

TEST_F(UciConsole, WriteLineEndsEachLineWithABareLineFeed) {
    testing::internal::CaptureStdout();
    WriteLine("readyok");
    WriteLine("");
    WriteLine(std::string(100000, 'x'));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "readyok\n\n" + std::string(100000, 'x') + "\n");
}

}  // namespace
}  // namespace kelvara
