// tests/support/Epd.cpp: a plain reader for the position files in tests/data. A file that cannot
// be read fails the calling test, so that a loop over its lines never passes on no lines at all.
#include "support/Epd.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>

namespace kelvara {

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<EpdLine> ReadEpd(const std::string& name) {
    std::vector<EpdLine> lines;
    const std::string path = std::string(KELVARA_DATA_DIR) + "/" + name;
    std::ifstream file(path);
    if (!file) ADD_FAILURE() << "cannot read " << path;
    for (std::string line; std::getline(file, line);) {
        const std::string text = Trim(line);
        if (text.empty() || text[0] == '#') continue;
        const auto semicolon = text.find(';');
        if (semicolon == std::string::npos) {
            lines.push_back({text, ""});
        } else {
            lines.push_back({Trim(text.substr(0, semicolon)), Trim(text.substr(semicolon + 1))});
        }
    }
    return lines;
}

std::vector<PerftLine> ReadPerftLines() {
    std::vector<PerftLine> lines;
    for (const EpdLine& epd : ReadEpd("perft.epd")) {
        PerftLine line{epd.fen, {}};
        for (std::size_t at = epd.operations.find('D'); at != std::string::npos;
             at = epd.operations.find('D', at + 1)) {
            const std::size_t space = epd.operations.find(' ', at);
            std::uint64_t count = 0;
            const char* first = epd.operations.data() + space + 1;
            std::from_chars(first, epd.operations.data() + epd.operations.size(), count);
            line.counts.push_back(count);
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace kelvara
