#include "app/LivePassTimings.h"

#include <gtest/gtest.h>

// The panel's graph reads the ring from offset() on: once full, that is the oldest value, and
// the figures cover only the values kept.
TEST(RecentSamplesTest, KeepsTheLastValuesOldestFirstFromTheOffset)
{
    RecentSamples samples(3);
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(samples.mean(), 0.0f);
    samples.push(4.0f);
    samples.push(2.0f);
    EXPECT_EQ(samples.size(), 2);
    EXPECT_EQ(samples.offset(), 0);
    EXPECT_EQ(samples.mean(), 3.0f);

    for (float value : {9.0f, 6.0f, 3.0f})
        samples.push(value);
    ASSERT_EQ(samples.size(), 3);
    std::vector<float> oldestFirst;
    for (int i = 0; i < samples.size(); ++i)
        oldestFirst.push_back(samples.data()[(samples.offset() + i) % 3]);
    EXPECT_EQ(oldestFirst, (std::vector<float>{9.0f, 6.0f, 3.0f}));
    EXPECT_EQ(samples.minimum(), 3.0f);
    EXPECT_EQ(samples.mean(), 6.0f);
    EXPECT_EQ(samples.maximum(), 9.0f);

    samples.clear();
    EXPECT_TRUE(samples.empty());
}
