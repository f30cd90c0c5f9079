#pragma once

#include "Widgets/NoiseGenerator.h"
#include "Widgets/NoiseOutput.h"

#include <QThread>

#include <atomic>

class NoiseSinkWorker;

// The noise through the default audio device: a QAudioSink in pull mode on a thread of its own,
// fed 32-bit float stereo at the device's rate (16-bit where the device takes no floats). Paused
// with suspend(), never torn down while the output lives.
class AudioNoiseOutput final : public NoiseOutput {
public:
    AudioNoiseOutput();
    ~AudioNoiseOutput() override;

    void setKind(int kind) override { m_generator.setKind(kind); }
    void start() override;
    void pause() override;
    bool isRunning() const override { return m_running.load(); }
    void setVolume(float volume) override;

private:
    NoiseGenerator m_generator; // read by the audio thread, outlives it
    QThread m_thread;
    NoiseSinkWorker* m_worker = nullptr; // lives on m_thread
    std::atomic<bool> m_running{false};
};
