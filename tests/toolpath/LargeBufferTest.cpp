#include "toolpath/LargeBuffer.h"

#include <cstdint>

#include <gtest/gtest.h>

// Blocks below, at and above the large-page size each go back the way they came (the sanitizer
// build reports a block freed the wrong way), and a vector keeps its contents while it grows
// from small blocks into large ones and shrinks back.
TEST(LargeBuffer, KeepsContentsAcrossTheLargePageSize)
{
    constexpr size_t kPage = LargeBufferAllocator<float>::kLargePage;
    for (size_t bytes : {size_t(4), kPage - 4, kPage, kPage + 4, 3 * kPage + 1000}) {
        SCOPED_TRACE(bytes);
        LargeVector<float> v(bytes / sizeof(float), 0.0f);
        EXPECT_EQ(v.size(), bytes / sizeof(float));
        for (float f : v) {
            ASSERT_EQ(f, 0.0f);
        }
        if (bytes >= kPage) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(v.data()) % kPage, 0u);
        }
    }

    LargeVector<uint32_t> grown;
    const uint32_t count = uint32_t(2 * kPage / sizeof(uint32_t)) + 17;
    for (uint32_t i = 0; i < count; ++i) {
        grown.push_back(i * 2654435761u);
    }
    grown.resize(100);
    grown.shrink_to_fit();
    for (uint32_t i = 0; i < 100; ++i) {
        ASSERT_EQ(grown[i], i * 2654435761u);
    }
}
