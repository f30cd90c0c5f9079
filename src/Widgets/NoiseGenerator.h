#pragma once

#include <QtGlobal>

#include <atomic>

// The background noise of the focus timer, one sample at a time. It runs on the audio thread:
// the only value it shares with the main thread is `kind`, one atomic word read relaxed for every
// frame, so a change of noise takes effect at once and the filter memories carry over. The pull
// path takes no lock, allocates nothing and draws its randomness from its own fast generator.
class NoiseGenerator final {
public:
    enum Kind { silent = 0,
                white = 1,
                pink = 2,
                brown = 3 };

    explicit NoiseGenerator(quint64 seed = freshSeed());

    void setKind(int kind) { m_kind.store(kind, std::memory_order_relaxed); }
    int kind() const { return m_kind.load(std::memory_order_relaxed); }

    // The next uniform draw in [-1, 1], with 53 bits of resolution.
    double uniform();
    // The sample for the draw `w`, updating the filter memories of the current kind (any kind but
    // white and pink integrates brown noise).
    double step(double w);
    // `frames` frames of `channels` interleaved floats, every channel carrying the same sample.
    void fill(float* out, qint64 frames, int channels);

    // One seed from the system, taken once per generator.
    static quint64 freshSeed();

private:
    std::atomic<int> m_kind{silent};
    double m_b0 = 0, m_b1 = 0, m_b2 = 0, m_b3 = 0, m_b4 = 0, m_b5 = 0, m_b6 = 0;
    double m_brown = 0;
    quint64 m_state[4] = {};
};
