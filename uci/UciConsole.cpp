// uci/UciConsole.cpp: the console layer's line framing, the same on every platform: input lines
// that never block, one write per output line. The bytes come and go through the platform
// (platform/Platform.h), which makes every operating-system call.
#include "uci/UciConsole.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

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
    bool atInputStart;  // no byte handed out yet: a byte-order mark may still be dropped
};
InputFraming framing;

// The UTF-8 byte-order mark that some editors and GUIs put before the first line.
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

// Drops a byte-order mark at the start of the input, which would otherwise hide the first
// command. Until enough bytes have arrived to tell, the input waits.
bool SkipByteOrderMark() {
    if (!framing.atInputStart) return true;
    const std::string_view start(framing.buffer + framing.head, framing.tail - framing.head);
    if (start.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(start) && !framing.ended)
        return false;
    if (start.starts_with(ByteOrderMark)) framing.head += ByteOrderMark.size();
    framing.atInputStart = false;
    return true;
}

// Looks for a complete line in the buffer, dropping the rest of an over-long line on the way.
void ScanBuffer() {
    if (!SkipByteOrderMark()) return;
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

std::string TrimmedText(const char* bytes, std::size_t length) {
    // A zero byte ends the text, as in a C string.
    const void* zero = std::memchr(bytes, 0, length);
    if (zero != nullptr) length = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
    std::size_t first = 0;
    while (first < length && static_cast<unsigned char>(bytes[first]) <= 32) ++first;
    while (length > first && static_cast<unsigned char>(bytes[length - 1]) <= 32) --length;
    // Words may be parted by tabs or other control bytes; the commands compare with spaces.
    std::string text(bytes + first, length - first);
    std::replace_if(
        text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 32; },
        ' ');
    return text;
}

}  // namespace

void InitConsole() {
    OpenConsole();
    framing.head = framing.tail = framing.scannedTo = framing.lineEnd = 0;
    framing.ended = framing.discardingLine = framing.skipLineFeed = framing.lineFound = false;
    framing.atInputStart = true;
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
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    WriteOutput(line.data(), line.size());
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
