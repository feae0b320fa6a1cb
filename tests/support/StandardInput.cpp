// tests/support/StandardInput.cpp: standard input swapped for a pipe or a file by descriptor
// calls, whatever it was when the test program started.
#include "support/StandardInput.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "uci/UciConsole.h"

namespace kelvara {
namespace {

void MoveToStandardInput(int descriptor) {
    dup2(descriptor, 0);
    close(descriptor);
}

}  // namespace

void StandardInputTest::SetUp() {
    // The copy is kept above the three standard descriptors. Without a standard input, the
    // empty device stands in for it meanwhile: the lowest free descriptor is then taken, so that
    // no pipe or file of the test, nor the capture of the output, lands on standard input.
    saved = fcntl(0, F_DUPFD_CLOEXEC, 3);
    if (saved < 0) {
        ASSERT_EQ(open("/dev/null", O_RDONLY), 0);
    }
}

void StandardInputTest::TearDown() {
    if (writer >= 0) close(writer);
    if (saved >= 0) {
        dup2(saved, 0);
        close(saved);
    } else {
        close(0);
    }
    InitConsole();
}

void StandardInputTest::UsePipe() {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    MoveToStandardInput(ends[0]);
    writer = ends[1];
    InitConsole();
}

void StandardInputTest::Send(std::string_view bytes) {
    ASSERT_EQ(write(writer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void StandardInputTest::EndInput() {
    close(writer);
    writer = -1;
}

void StandardInputTest::UseFile(std::string_view bytes) {
    std::string path = (std::string(P_tmpdir) + "/kelvara-input-XXXXXX");
    const int file = mkstemp(path.data());
    ASSERT_GE(file, 0);
    unlink(path.c_str());
    ASSERT_EQ(write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(lseek(file, 0, SEEK_SET), 0);
    MoveToStandardInput(file);
    InitConsole();
}

}  // namespace kelvara
