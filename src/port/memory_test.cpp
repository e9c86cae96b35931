// The allocator settings: a large base's stretch of heap taken ahead, and
// kept, in the normal build.
#include "port/memory.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <vector>

namespace {

TEST(MemoryTest, ALargeFilesStretchIsTakenAheadAndKeptForItsRecords) {
    port::keep_freed_memory();
    const std::size_t before = mallinfo2().arena;
    port::expect_file_records(std::size_t(32) << 20);  // three times that, cut to 64 MiB
#ifndef VASK_SANITIZE
    EXPECT_GE(mallinfo2().arena, before + (std::size_t(60) << 20));
#endif
    std::vector<char*> records;
    for (int i = 0; i < 100000; ++i) {
        records.push_back(static_cast<char*>(std::malloc(120)));
        std::memset(records.back(), 'r', 120);
    }
    EXPECT_EQ(records[99999][119], 'r');
    for (char* r : records) std::free(r);
}

}  // namespace
