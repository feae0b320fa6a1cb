// uci/UciConsole.cpp: the console layer's line framing, the same on every platform: input lines
// that never block, one write per output line. The bytes come and go through the platform
// (platform/Platform.h), which makes every operating-system call.
#include "uci/UciConsole.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "board/fen.h"
#include "platform/Platform.h"

namespace kelvara {

namespace {

constexpr int IdleWaitMs = 25;

// Input is gathered in one fixed buffer, so a line may be as long as the buffer. A longer
// line is dropped up to its line end and the lines after it are read as usual.
constexpr std::size_t InputCapacity = MaxInputLine + 1;

// The framing of standard input into lines, owned by this file: InitConsole resets it, the
// readers below advance it.
struct InputFraming {
    char buffer[InputCapacity];
    std::size_t head;       // first byte not yet handed out
    std::size_t tail;       // one past the last byte read
    std::size_t scannedTo;  // bytes before this have been searched for a line end
    bool ended;             // end of file or an unreadable descriptor
    bool discardingLine;    // inside an over-long line, dropping bytes up to its end
    bool skipLineFeed;      // the last line ended with a carriage return
    std::size_t lineEnd;    // index of the line end found, valid when lineFound
    bool lineFound;
};
InputFraming framing;

// The UTF-8 byte-order mark that editors put at the start of a file, which then opens a line
// wherever files are joined into one input.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsLineEnd(char byte) {
    return byte == '\n' || byte == '\r';
}

// Drops the byte after a carriage-return line end when it is a line feed, so that CRLF ends
// one line, not two.
void SkipPairedLineFeed() {
    if (framing.skipLineFeed && framing.head < framing.tail) {
        if (framing.buffer[framing.head] == '\n') ++framing.head;
        framing.skipLineFeed = false;
    }
}

// Looks for a complete line in the buffer, dropping the rest of an over-long line on the way.
void ScanBuffer() {
    while (!framing.lineFound) {
        SkipPairedLineFeed();
        framing.scannedTo = std::max(framing.scannedTo, framing.head);
        while (framing.scannedTo < framing.tail && !IsLineEnd(framing.buffer[framing.scannedTo]))
            ++framing.scannedTo;
        if (framing.scannedTo == framing.tail) {
            if (framing.discardingLine) framing.head = framing.scannedTo = framing.tail;
            return;
        }
        if (!framing.discardingLine) {
            framing.lineEnd = framing.scannedTo;
            framing.lineFound = true;
            return;
        }
        // The end of an over-long line: resume normal framing after it.
        framing.skipLineFeed = framing.buffer[framing.scannedTo] == '\r';
        framing.head = framing.scannedTo = framing.scannedTo + 1;
        framing.discardingLine = false;
    }
}

// Reads what standard input has without waiting; false when nothing could be read.
bool ReadMore() {
    if (framing.ended) return false;
    if (framing.head > 0) {  // keep the unread bytes at the front so the buffer has room
        std::memmove(framing.buffer, framing.buffer + framing.head, framing.tail - framing.head);
        framing.tail -= framing.head;
        framing.scannedTo -= std::min(framing.scannedTo, framing.head);
        framing.head = 0;
    }
    if (framing.tail == InputCapacity) {
        // A line longer than the buffer: drop it whole.
        WriteLine("info string input line longer than " + std::to_string(MaxInputLine) +
                  " bytes ignored");
        framing.tail = framing.scannedTo = 0;
        framing.discardingLine = true;
    }
    const std::ptrdiff_t count =
        ReadAvailableInput(framing.buffer + framing.tail, InputCapacity - framing.tail);
    if (count == InputClosed) framing.ended = true;
    if (count <= 0) return false;
    framing.tail += static_cast<std::size_t>(count);
    return true;
}

// The line's text: up to a zero byte, as in a C string, without the blanks around it, and
// with the control bytes inside it read as spaces. Byte-order marks at its start are dropped
// like blanks, on every line: the rule then needs no memory of where the input began, and a
// line that was trimmed once reads the same when it is framed again.
std::string TrimmedText(const char* bytes, std::size_t length) {
    std::string_view text(bytes, length);
    text = text.substr(0, text.find('\0'));
    while (!text.empty()) {
        if (IsBlank(text.front()))
            text.remove_prefix(1);
        else if (text.starts_with(ByteOrderMark))
            text.remove_prefix(ByteOrderMark.size());
        else
            break;
    }
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    // Words may be parted by tabs or other control bytes; the commands compare with spaces.
    std::string line(text);
    std::replace_if(
        line.begin(), line.end(), [](char byte) { return static_cast<unsigned char>(byte) < 32; },
        ' ');
    return line;
}

// The text with its line feed, for one write.
std::string Line(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    return line;
}

}  // namespace

void InitConsole() {
    OpenConsole();
    framing.head = framing.tail = framing.scannedTo = framing.lineEnd = 0;
    framing.ended = framing.discardingLine = framing.skipLineFeed = framing.lineFound = false;
}

bool InputAvailable() {
    ScanBuffer();
    // Read until a line is complete or the descriptor has nothing more for now; the buffer
    // bounds how much one call can read.
    while (!framing.lineFound && ReadMore()) ScanBuffer();
    return framing.lineFound || framing.ended;
}

std::string ReadInput() {
    if (!framing.lineFound) ScanBuffer();
    if (framing.lineFound) {
        std::string line =
            TrimmedText(framing.buffer + framing.head, framing.lineEnd - framing.head);
        framing.skipLineFeed = framing.buffer[framing.lineEnd] == '\r';
        framing.head = framing.scannedTo = framing.lineEnd + 1;
        framing.lineFound = false;
        return line;
    }
    if (framing.ended) {
        // A last line without its line end still counts; after it the input is over.
        if (!framing.discardingLine && framing.head < framing.tail) {
            std::string line =
                TrimmedText(framing.buffer + framing.head, framing.tail - framing.head);
            framing.head = framing.tail = framing.scannedTo = 0;
            return line;
        }
        return "quit";
    }
    return std::string();
}

void WriteLine(std::string_view text) {
    const std::string line = Line(text);
    WriteOutput(line.data(), line.size());
}

void WriteErrorLine(std::string_view text) {
    const std::string line = Line(text);
    WriteError(line.data(), line.size());
}

bool WaitForInput(int milliseconds) {
    const std::uint32_t start = Tick();
    while (!InputAvailable()) {
        const std::uint32_t elapsed = Tick() - start;
        if (elapsed >= static_cast<std::uint32_t>(std::max(milliseconds, 0))) return false;
        AwaitInput(milliseconds - static_cast<int>(elapsed));
    }
    return true;
}

void IdleWait() {
    WaitForInput(IdleWaitMs);
}

}  // namespace kelvara
