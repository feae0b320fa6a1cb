// tests/uci/UciManualTest.cpp: the manual page against the engine's option table, so that the
// ranges and defaults it states are those that "uci" announces.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "uci/Uci.h"

namespace kelvara {
namespace {

// doc/kelvara.6, found from the test data folder of the same repository.
std::string ManualPage() {
    std::ifstream file(std::string(KELVARA_DATA_DIR) + "/../../doc/kelvara.6");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(UciManual, StatesEveryOptionsRangeAndDefault) {
    const std::string manual = ManualPage();
    ASSERT_FALSE(manual.empty()) << "doc/kelvara.6 cannot be read";
    for (const EngineOption& option : EngineOptions) {
        SCOPED_TRACE(option.name);
        const std::size_t entry = manual.find(".TP\n.B " + std::string(option.name) + "\n");
        ASSERT_NE(entry, std::string::npos);
        const std::string text = manual.substr(entry, manual.find("\n.TP\n", entry + 1) - entry);
        const std::string stated =
            option.type == OptionType::Spin
                ? std::to_string(option.minimum) + " to " + std::to_string(option.maximum) +
                      "; default " + std::to_string(option.defaultValue) + "."
                : std::string("default\n.BR ") + (option.defaultValue ? "true" : "false") + " .";
        EXPECT_NE(text.find(stated), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace kelvara
