// tests/support/StandardInput.h: the test program's standard input replaced by a pipe that the
// test writes into (bytes arriving in pieces, as from a GUI) or by a file (everything at once,
// then the end), and given back afterwards as it was, closed if it was closed.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace kelvara {

class StandardInputTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Standard input becomes a pipe; the console starts afresh on it.
    void UsePipe();
    void Send(std::string_view bytes);
    // The writing end closes: the input has ended.
    void EndInput();
    // Standard input becomes a file holding the bytes; the console starts afresh on it.
    void UseFile(std::string_view bytes);

private:
    int saved = -1;  // a copy of the standard input the test started with, -1 when it had none
    int writer = -1;
};

}  // namespace kelvara
