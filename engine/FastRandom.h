#pragma once
// The engine's default random source: xoshiro256++ (Blackman and Vigna), seeded through
// SplitMix64. It is small, fast, passes BigCrush and PractRand, and jump() splits it into
// non-overlapping streams for the simulator's threads. Bounded draws use Lemire's
// multiply-and-reject method, which is exactly uniform (no modulo bias).

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/Xoshiro256.h"
#include "engine/Services.h"

namespace selva {

class FastRandom final : public RandomSource {
public:
    explicit FastRandom(uint64_t seed) { reseed(seed); }

    // A generator seeded from the operating system's entropy source.
    static FastRandom fromOperatingSystem();

    void reseed(uint64_t seed) {
        xoshiro::seed(s_, seed);
        hasSpare_ = false;
    }

    uint64_t next() { return step(s_); }

    // 32 random bits; each 64-bit output serves two calls, high half first.
    uint32_t next32() {
        if (hasSpare_) {
            hasSpare_ = false;
            return spare_;
        }
        const uint64_t word = next();
        spare_ = uint32_t(word);
        hasSpare_ = true;
        return uint32_t(word >> 32);
    }

    // Uniform in [0, bound) for bound >= 1.
    uint32_t below(uint32_t bound) { return finishDraw(uint64_t(next32()) * bound, bound); }

    int32_t range(int32_t a, int32_t b) override {
        if (b <= a) return a;  // an empty range has nothing to draw from
        return int32_t(int64_t(a) + below(uint32_t(int64_t(b) - int64_t(a))));
    }

    // N draws of below(bound), in order, handed to store(index, draw): the same draws as N
    // calls of below(bound), taken two from each 64-bit output, for short batches such as a
    // grid. Both cases of the spare half are written out as straight code, so the spare costs
    // one branch, and the generator stays in registers until the end. A draw that may need the
    // (very rare) rejection step sends the whole batch to the one-by-one path, which starts
    // over from the unchanged generator.
    template <std::size_t N, class Store>
    void drawBelowEach(uint32_t bound, Store store) {
        static_assert(N >= 1);
        xoshiro::State state = s_;
        uint32_t spare = 0;
        const bool hadSpare = hasSpare_;
        bool drawn;
        if (hadSpare) {
            const uint64_t first = uint64_t(spare_) * bound;
            drawn = uint32_t(first) >= bound;
            if (drawn) {
                store(std::size_t(0), uint32_t(first >> 32));
                drawn = drawFresh<1, N>(state, bound, store, spare);
            }
        } else {
            drawn = drawFresh<0, N>(state, bound, store, spare);
        }
        if (!drawn) [[unlikely]] {
            for (std::size_t i = 0; i < N; ++i)
                store(i, below(bound));
            return;
        }
        s_ = state;
        spare_ = spare;
        hasSpare_ = hadSpare ? (N - 1) % 2 == 1 : N % 2 == 1;
    }

    // Advances the state by 2^128 draws: each call gives a new stream that never overlaps.
    void jump() {
        static constexpr std::array<uint64_t, 4> kJump = {
            0x180ec6d33cfd0abaULL, 0xd5a61266f0c9392cULL, 0xa9582618e03fc9aaULL,
            0x39abdc4529b1661cULL};
        std::array<uint64_t, 4> acc{};
        for (uint64_t word : kJump) {
            for (int bit = 0; bit < 64; ++bit) {
                if (word & (uint64_t(1) << bit)) {
                    for (int i = 0; i < 4; ++i)
                        acc[i] ^= s_[i];
                }
                next();
            }
        }
        s_ = acc;
        hasSpare_ = false;
    }

private:
    // Lemire's method: the high half of product is the draw unless its low half falls under
    // 2^32 mod bound, in which case new bits are drawn until it does not.
    uint32_t finishDraw(uint64_t product, uint32_t bound) {
        uint32_t low = uint32_t(product);
        if (low < bound) {
            const uint32_t threshold = uint32_t(-bound) % bound;
            while (low < threshold) {
                product = uint64_t(next32()) * bound;
                low = uint32_t(product);
            }
        }
        return uint32_t(product >> 32);
    }

    // Draws First..N-1 below bound from new 64-bit outputs, two a word, into store; the low
    // half of an odd last word becomes the spare. False when a draw may need the rejection
    // step (its product's low half under bound), with nothing kept.
    template <std::size_t First, std::size_t N, class Store>
    [[gnu::always_inline]] static bool drawFresh(xoshiro::State& state, uint32_t bound,
                                                 Store& store, uint32_t& spare) {
#pragma GCC unroll 32
        for (std::size_t i = First; i + 1 < N; i += 2) {
            const uint64_t word = step(state);
            const uint64_t high = uint64_t(uint32_t(word >> 32)) * bound;
            const uint64_t low = uint64_t(uint32_t(word)) * bound;
            if (uint32_t(high) < bound) [[unlikely]]
                return false;
            store(i, uint32_t(high >> 32));
            if (uint32_t(low) < bound) [[unlikely]]
                return false;
            store(i + 1, uint32_t(low >> 32));
        }
        if constexpr ((N - First) % 2 == 1) {
            const uint64_t word = step(state);
            const uint64_t high = uint64_t(uint32_t(word >> 32)) * bound;
            if (uint32_t(high) < bound) [[unlikely]]
                return false;
            store(N - 1, uint32_t(high >> 32));
            spare = uint32_t(word);
        }
        return true;
    }

    static uint64_t step(xoshiro::State& s) {
        return xoshiro::nextPlusPlus(s);
    }

    xoshiro::State s_{};
    uint32_t spare_ = 0;
    bool hasSpare_ = false;
};

}  // namespace selva
