/*
 * Provokes a real allocation failure in the child process of a death test, since the handler ends
 * the process it runs in. The parent checks the exit status and standard error, and in the second
 * test the log file the child leaves behind.
 */
#include "app/out_of_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>

#include "core/output.h"
#include "testing/scratch_dir.h"

namespace {

TEST(OutOfMemoryDeathTest, FailedAllocationWritesTheLineAndEndsWithStatus1) {
#ifdef VASK_SANITIZE
    GTEST_SKIP() << "AddressSanitizer reports a huge allocation itself and never "
                    "lets operator new fail into the handler";
#endif
    // Half the range of size_t is more than any allocator can supply; volatile hides the size from
    // the compiler, so the call is really made. The anchored pattern allows no other output.
    EXPECT_EXIT(
        {
            install_out_of_memory_handler();
            volatile std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
            ::operator delete(::operator new(huge));
        },
        ::testing::ExitedWithCode(1), "^out of memory\n$");
}

// The log is written through a buffer: the lines of the run so far must not
// be lost with the process, and the reason must follow them.
TEST(OutOfMemoryDeathTest, TheLogKeepsTheRunsLinesAndTheReason) {
#ifdef VASK_SANITIZE
    GTEST_SKIP() << "AddressSanitizer never lets operator new fail into the handler";
#endif
    // Made in the parent, so it outlives the child and the log can be read afterwards.
    port::testing::ScratchDir dir;
    const std::string log = dir.file("vask.log");
    EXPECT_EXIT(
        {
            open_log(log.c_str());
            log_line("*** ", "Scanning inbound");
            install_out_of_memory_handler();
            volatile std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
            ::operator delete(::operator new(huge));
        },
        ::testing::ExitedWithCode(1), "out of memory");
    const std::string written = port::testing::read_file(log);
    EXPECT_NE(written.find("*** Scanning inbound\nout of memory\n"), std::string::npos) << written;
}

}  // namespace
