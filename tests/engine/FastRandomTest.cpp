// The default random source: exact bounds, batch draws equal to single draws, streams.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/FastRandom.h"

namespace selva {
namespace {

// The random source's batch of ranges, as any caller holding a RandomSource sees it.
TEST(FastRandom, BatchDrawsEqualSingleDrawsForEveryBound) {
    const std::array<std::pair<int32_t, int32_t>, 6> ranges = {{
        {0, 113},
        {0, 100},
        {1, 91},
        {-5, 5},
        {0, 2147483647},
        {-2147483647, 2147483647},
    }};
    for (const auto& [a, b] : ranges) {
        for (std::size_t count : {1u, 2u, 15u, 16u}) {
            for (uint64_t seed = 0; seed < 200; ++seed) {
                FastRandom batch(seed), single(seed);
                // An odd draw first leaves a spare half, which the batch must use first.
                if (seed % 2) {
                    EXPECT_EQ(batch.range(0, 7), single.range(0, 7));
                }
                std::vector<int32_t> values(count);
                batch.fillRange(a, b, values);
                for (int32_t value : values) {
                    ASSERT_EQ(value, single.range(a, b)) << a << ".." << b << " seed " << seed;
                    ASSERT_GE(value, a);
                    ASSERT_LT(value, b);
                }
                ASSERT_EQ(batch.range(0, 1000000), single.range(0, 1000000)) << "streams drifted";
            }
        }
    }
}

// The grid's batch draws, for both cases of the spare half and for odd and even counts. Large
// bounds make the rejection step frequent, so the hand-over to the one-by-one path is exercised.
template <std::size_t N>
void expectBatchBelowEqualsSingleDraws(uint32_t bound) {
    for (uint64_t seed = 0; seed < 300; ++seed) {
        FastRandom batch(seed), single(seed);
        if (seed % 2) {  // leaves a spare half, which the batch must use first
            EXPECT_EQ(batch.below(7), single.below(7));
        }
        std::array<uint32_t, N> values{};
        values.fill(bound);  // a cell left unwritten shows as out of range
        batch.drawBelowEach<N>(bound,
                               [&values](std::size_t i, uint32_t draw) { values[i] = draw; });
        for (uint32_t value : values) {
            ASSERT_EQ(value, single.below(bound)) << N << " below " << bound << " seed " << seed;
        }
        ASSERT_EQ(batch.below(1000000), single.below(1000000)) << "streams drifted";
        ASSERT_EQ(batch.below(1000000), single.below(1000000)) << "streams drifted";
    }
}

TEST(FastRandom, BatchBelowEqualsSingleDraws) {
    for (uint32_t bound : {1u, 100u, 113u, 2147483648u, 3000000000u, 4294967295u}) {
        expectBatchBelowEqualsSingleDraws<1>(bound);
        expectBatchBelowEqualsSingleDraws<2>(bound);
        expectBatchBelowEqualsSingleDraws<15>(bound);
        expectBatchBelowEqualsSingleDraws<16>(bound);
    }
}

TEST(FastRandom, EmptyRangeGivesItsLowerEnd) {
    FastRandom random(3);
    EXPECT_EQ(random.range(5, 5), 5);
    EXPECT_EQ(random.range(9, 2), 9);
    std::array<int32_t, 3> values{};
    random.fillRange(4, 4, values);
    EXPECT_EQ(values, (std::array<int32_t, 3>{4, 4, 4}));
}

// Each value of a small range must come up about equally often: a modulo bias or an
// off-by-one bound shows here.
TEST(FastRandom, SmallRangeIsUniform) {
    FastRandom random(11);
    std::array<int, 7> counts{};
    const int draws = 700000;
    for (int i = 0; i < draws; ++i)
        ++counts[random.range(0, 7)];
    for (int count : counts)
        EXPECT_NEAR(count, draws / 7, 1000);  // about 3.5 standard deviations
}

TEST(FastRandom, SameSeedSameDrawsAndJumpedStreamsDiffer) {
    FastRandom a(42), b(42), c(42);
    c.jump();
    int equalToJumped = 0;
    for (int i = 0; i < 1000; ++i) {
        const int32_t x = a.range(0, 1 << 30);
        EXPECT_EQ(x, b.range(0, 1 << 30));
        equalToJumped += x == c.range(0, 1 << 30);
    }
    EXPECT_LT(equalToJumped, 3);
}

}  // namespace
}  // namespace selva
