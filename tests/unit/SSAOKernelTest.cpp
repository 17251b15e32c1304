/*
 * Replays the random sequence behind the SSAO kernel: the same seed, with three draws skipped for
 * each earlier vector, must give the components of the chosen one.
 */
#include "effects/SSAOEffect.h"

#include "GlmAssertions.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The next rand() value mapped to [-1, 1], as the scene's random source uses it.
float nextSignedRandom()
{
    return static_cast<float>(std::rand() % 32768) * 2.0f / 32767.0f - 1.0f;
}

TEST(SSAOKernel, VectorsComeFromConsecutiveDrawsScaledTowardsTheRim)
{
    // The scales fit 0.5 + 0.5 * (index / 32)^2: index 16 gives 0.5 + 0.5 * 0.25 = 0.625.
    const struct {
        unsigned int index;
        float scale;
    } cases[] = {{0, 0.5f}, {1, 0.50048828f}, {16, 0.625f}, {31, 0.96923828f}};

    std::srand(1);
    const std::vector<glm::vec3> kernel = ssaoSampleKernel(32);
    ASSERT_EQ(kernel.size(), 32u);

    for (const auto& sample : cases) {
        SCOPED_TRACE(sample.index);
        std::srand(1);
        for (unsigned int skipped = 0; skipped < 3 * sample.index; ++skipped)
            std::rand();
        // Separate statements fix the order of the draws; as constructor arguments they could run
        // in any order.
        const float x = nextSignedRandom();
        const float y = nextSignedRandom();
        const float z = nextSignedRandom();
        EXPECT_TRUE(vec3Near(kernel[sample.index], sample.scale * glm::vec3(x, y, z), 1e-6f));
    }
}

} // namespace
