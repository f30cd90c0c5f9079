#pragma once

// The audio output the focus timer's noise plays through: it pulls float frames from a
// NoiseGenerator of its own at the device's rate, has a master volume from 0 to 1, and is paused, not torn down,
// while no noise is wanted. The real one lives with the UI module (Qt Multimedia); tests fake it.
class NoiseOutput {
public:
    virtual ~NoiseOutput() = default;
    // Which noise the generator makes (NoiseGenerator::Kind); takes effect at once, also while
    // playing.
    virtual void setKind(int kind) = 0;
    // Starts or resumes playing. A failure leaves the output stopped, so the next start tries again.
    virtual void start() = 0;
    virtual void pause() = 0;
    virtual bool isRunning() const = 0;
    virtual void setVolume(float volume) = 0;
};

// No device: the timer runs silently (the command-line renders).
class SilentNoiseOutput final : public NoiseOutput {
public:
    void setKind(int) override { }
    void start() override { }
    void pause() override { }
    bool isRunning() const override { return false; }
    void setVolume(float) override { }
};
