// tests/support/Epd.h: reads the position files of the repository's test data (tests/data).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvara {

struct EpdLine {
    std::string fen;         // the FEN fields, without the operations after the first ';'
    std::string operations;  // the rest of the line after the first ';', or empty
};

// The lines of KELVARA_DATA_DIR/name (tests/data) that hold a position; blank lines and '#' lines
// skipped. An unreadable file adds a test failure and gives no lines.
std::vector<EpdLine> ReadEpd(const std::string& name);

// A position of perft.epd with its reference counts.
struct PerftLine {
    std::string fen;
    std::vector<std::uint64_t> counts;  // counts[d - 1] for depth d
};
std::vector<PerftLine> ReadPerftLines();

}  // namespace kelvara
