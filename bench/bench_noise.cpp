// One second of 48 kHz stereo noise as the audio sink pulls it from the noise device, per kind:
// the median time (goal: under 2 ms) and the allocations made while pulling (goal: 0).
#include "Widgets/NoiseGenerator.h"
#include "Widgets/ToolEngines/NoiseDevice.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main()
{
    constexpr int rate = 48'000, channels = 2, runs = 50;
    // The sink asks for periods of 10 ms, as a device does.
    constexpr int period = rate / 100;
    constexpr qint64 periodBytes = qint64(period) * channels * qint64(sizeof(float));
    std::vector<char> buffer(static_cast<size_t>(periodBytes));
    NoiseGenerator generator;
    NoiseDevice device(generator, channels, true);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    for (int kind : {NoiseGenerator::white, NoiseGenerator::pink, NoiseGenerator::brown}) {
        generator.setKind(kind);
        std::vector<qint64> ns;
        long allocated = 0;
        QElapsedTimer t;
        for (int r = 0; r < runs; ++r) {
            const long before = allocations.load();
            t.start();
            for (int done = 0; done < rate; done += period)
                if (device.read(buffer.data(), periodBytes) != periodBytes)
                    return 1;
            const qint64 elapsed = t.nsecsElapsed();
            allocated += allocations.load() - before;
            ns.push_back(elapsed);
        }
        std::sort(ns.begin(), ns.end());
        std::printf("noise kind %d: one second of %d Hz stereo in %.3f ms (median of %d; goal under 2 ms), "
                    "%ld allocations while pulling (goal 0)\n",
                    kind, rate, double(ns[ns.size() / 2]) / 1e6, runs, allocated);
    }
    return 0;
}
