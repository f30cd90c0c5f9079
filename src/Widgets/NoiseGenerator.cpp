/*
 * Turns a seed into white, pink or brown noise: the constructor spreads the seed over the random
 * state, and fill() passes each uniform() draw through step(). Both change plain members, so only
 * one thread at a time may pull samples; the kind alone is atomic.
 */
#include "Widgets/NoiseGenerator.h"

#include <QRandomGenerator>

namespace {

quint64 splitMix(quint64& x)
{
    quint64 z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }

} // namespace

NoiseGenerator::NoiseGenerator(quint64 seed)
{
    // splitMix advances the by-value seed on each call, so the four words differ and can't all be
    // zero, a state the xor and rotate steps would never leave.
    for (quint64& word : m_state)
        word = splitMix(seed);
}

quint64 NoiseGenerator::freshSeed() { return QRandomGenerator::system()->generate64(); }

double NoiseGenerator::uniform()
{
    // xoshiro256+: its top 53 bits are of full quality, which is all a double takes.
    const quint64 result = m_state[0] + m_state[3];
    const quint64 t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = rotl(m_state[3], 45);
    constexpr double scale = 1.0 / double((quint64(1) << 53) - 1); // both ends reachable
    // The shifted result runs from 0 to 2^53 - 1, which maps to -1 and 1.
    return double(result >> 11) * scale * 2.0 - 1.0;
}

double NoiseGenerator::step(double w)
{
    switch (kind()) {
    case pink: {
        m_b0 = 0.99886 * m_b0 + 0.0555179 * w;
        m_b1 = 0.99332 * m_b1 + 0.0750759 * w;
        m_b2 = 0.969 * m_b2 + 0.153852 * w;
        m_b3 = 0.8665 * m_b3 + 0.3104856 * w;
        m_b4 = 0.55 * m_b4 + 0.5329522 * w;
        m_b5 = -0.7616 * m_b5 - 0.016898 * w;
        const double s = (m_b0 + m_b1 + m_b2 + m_b3 + m_b4 + m_b5 + m_b6 + 0.5362 * w) * 0.06;
        // Stored after the sum, so m_b6 adds the previous frame's draw.
        m_b6 = 0.115926 * w;
        return s;
    }
    case white:
        return 0.25 * w;
    default:
        m_brown = (m_brown + 0.02 * w) / 1.02;
        return 2.8 * m_brown;
    }
}

void NoiseGenerator::fill(float* out, qint64 frames, int channels)
{
    for (qint64 i = 0; i < frames; ++i) {
        const float s = float(step(uniform()));
        for (int c = 0; c < channels; ++c)
            *out++ = s;
    }
}
