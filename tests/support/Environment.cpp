// tests/support/Environment.cpp: fills the run-time tables once before any test runs, as the
// engine's start-up does.
#include <gtest/gtest.h>

#include "board/BitBoards.h"

namespace {

struct EngineTables : testing::Environment {
    void SetUp() override { kelvara::InitPopCount(); }
};

[[maybe_unused]] testing::Environment* const engineTables =
    testing::AddGlobalTestEnvironment(new EngineTables);

}  // namespace
