#include "app/out_of_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <new>

namespace {

TEST(OutOfMemoryDeathTest, FailedAllocationWritesTheLineAndEndsWithStatus1) {
#ifdef VASK_SANITIZE
    GTEST_SKIP() << "AddressSanitizer reports a huge allocation itself and never "
                    "lets operator new fail into the handler";
#endif
    EXPECT_EXIT(
        {
            install_out_of_memory_handler();
            volatile std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
            ::operator delete(::operator new(huge));
        },
        ::testing::ExitedWithCode(1), "^out of memory\n$");
}

}  // namespace
