// uci/UciConsole.cpp: the console layer's line framing, the same on every platform: input lines
// that never block, one write per output line. Every operating-system call of the engine is in
// the platform half behind uci/UciConsole.h.
#include "uci/UciConsole.h"

#include <algorithm>
#include <cstring>

#include "uci/Uci.h"

namespace kelvara {

namespace {

constexpr int IdleWaitMs = 25;

// Input is gathered in one fixed buffer, so a line may be as long as the buffer. A longer
// line is dropped up to its line end and the lines after it are read as usual.
constexpr std::size_t InputCapacity = MaxInputLine + 1;

char inputBuffer[InputCapacity];
std::size_t inputHead = 0;    // first byte not yet handed out
std::size_t inputTail = 0;    // one past the last byte read
std::size_t scannedTo = 0;    // bytes before this have been searched for a line end
bool inputEnded = false;      // end of file or an unreadable descriptor
bool discardingLine = false;  // inside an over-long line, dropping bytes up to its end
bool skipLineFeed = false;    // the last line ended with a carriage return
std::size_t lineEnd = 0;      // index of the line end found, valid when lineFound
bool lineFound = false;

bool IsLineEnd(char byte) {
    return byte == '\n' || byte == '\r';
}

// Drops the byte after a carriage-return line end when it is a line feed, so that CRLF ends
// one line, not two.
void SkipPairedLineFeed() {
    if (skipLineFeed && inputHead < inputTail) {
        if (inputBuffer[inputHead] == '\n') ++inputHead;
        skipLineFeed = false;
    }
}

// Looks for a complete line in the buffer, dropping the rest of an over-long line on the way.
void ScanBuffer() {
    while (!lineFound) {
        SkipPairedLineFeed();
        scannedTo = std::max(scannedTo, inputHead);
        while (scannedTo < inputTail && !IsLineEnd(inputBuffer[scannedTo])) ++scannedTo;
        if (scannedTo == inputTail) {
            if (discardingLine) inputHead = scannedTo = inputTail;
            return;
        }
        if (!discardingLine) {
            lineEnd = scannedTo;
            lineFound = true;
            return;
        }
        // The end of an over-long line: resume normal framing after it.
        skipLineFeed = inputBuffer[scannedTo] == '\r';
        inputHead = scannedTo = scannedTo + 1;
        discardingLine = false;
    }
}

// Reads what standard input has without waiting; false when nothing could be read.
bool ReadMore() {
    if (inputEnded) return false;
    if (inputHead > 0) {  // keep the unread bytes at the front so the buffer has room
        std::memmove(inputBuffer, inputBuffer + inputHead, inputTail - inputHead);
        inputTail -= inputHead;
        scannedTo -= std::min(scannedTo, inputHead);
        inputHead = 0;
    }
    if (inputTail == InputCapacity) {
        // A line longer than the buffer: drop it whole.
        WriteLine("info string input line longer than " + std::to_string(MaxInputLine) +
                  " bytes ignored");
        inputTail = scannedTo = 0;
        discardingLine = true;
    }
    const std::ptrdiff_t count =
        ReadAvailableInput(inputBuffer + inputTail, InputCapacity - inputTail);
    if (count == InputClosed) inputEnded = true;
    if (count <= 0) return false;
    inputTail += static_cast<std::size_t>(count);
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
    inputHead = inputTail = scannedTo = lineEnd = 0;
    inputEnded = discardingLine = skipLineFeed = lineFound = false;
}

bool InputAvailable() {
    ScanBuffer();
    // Read until a line is complete or the descriptor has nothing more for now; the buffer
    // bounds how much one call can read.
    while (!lineFound && ReadMore()) ScanBuffer();
    return lineFound || inputEnded;
}

std::string ReadInput() {
    if (!lineFound) ScanBuffer();
    if (lineFound) {
        std::string line = TrimmedText(inputBuffer + inputHead, lineEnd - inputHead);
        skipLineFeed = inputBuffer[lineEnd] == '\r';
        inputHead = scannedTo = lineEnd + 1;
        lineFound = false;
        return line;
    }
    if (inputEnded) {
        // A last line without its line end still counts; after it the input is over.
        if (!discardingLine && inputHead < inputTail) {
            std::string line = TrimmedText(inputBuffer + inputHead, inputTail - inputHead);
            inputHead = inputTail = scannedTo = 0;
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
