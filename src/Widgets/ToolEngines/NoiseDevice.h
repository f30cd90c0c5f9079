#pragma once

#include "Widgets/NoiseGenerator.h"

#include <QIODevice>

#include <algorithm>
#include <limits>

// An endless read-only stream of noise frames for an audio sink in pull mode: 32-bit float, or
// 16-bit where the device takes no floats, every channel carrying the same sample. readData runs
// on the sink's thread and does nothing but arithmetic into the caller's buffer; open it
// Unbuffered so no copy (and no buffer of QIODevice's own) sits in between.
class NoiseDevice final : public QIODevice {
public:
    NoiseDevice(NoiseGenerator& generator, int channels, bool floats)
        : m_generator(generator)
        , m_channels(channels)
        , m_floats(floats)
    {
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return std::numeric_limits<int>::max() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const int frameBytes = m_channels * (m_floats ? 4 : 2);
        const qint64 frames = maxSize / frameBytes;
        if (m_floats) {
            m_generator.fill(reinterpret_cast<float*>(data), frames, m_channels);
        } else {
            auto* out = reinterpret_cast<qint16*>(data);
            for (qint64 i = 0; i < frames; ++i) {
                const double s = std::clamp(m_generator.step(m_generator.uniform()), -1.0, 1.0);
                for (int c = 0; c < m_channels; ++c)
                    *out++ = qint16(s * 32767.0);
            }
        }
        return frames * frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    NoiseGenerator& m_generator;
    int m_channels;
    bool m_floats;
};
