// Sound::Tone: one wave, worked out sample by sample at 48 kHz with plain
// double arithmetic (and a sine of its own rather than the C library's,
// whose last bits differ between systems), so the same options give the
// same samples everywhere.
#include "audio/sound.h"

#include <cmath>
#include <new>

#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF  // no fused multiply-adds: the same rounding everywhere
#endif

namespace {

double Clamp(double v, double low, double high)
{
    return !(v >= low) ? low : v > high ? high : v;  // NaN goes low
}

// sin(2 pi p) for p in [0, 1): by quarters, then a Taylor polynomial of
// x = 2 pi q on [0, pi/2], good to about 1e-9.
double Sine(double p)
{
    const double kTwoPi = 6.283185307179586;
    const double half = p < 0.5 ? p : p - 0.5;         // [0, 0.5)
    const double q = half < 0.25 ? half : 0.5 - half;  // [0, 0.25]
    const double x = kTwoPi * q, x2 = x * x;
    double term = x, sum = x;
    for (int n = 1; n <= 8; ++n) {
        term = -term * x2 / double((2 * n) * (2 * n + 1));
        sum += term;
    }
    return p < 0.5 ? sum : -sum;
}

// xorshift32: small, and the same everywhere.
std::uint32_t NextRandom(std::uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

}  // namespace

Sound Sound::Tone(const ToneOptions& options)
{
    Sound sound;
    const double maxSeconds = double(sound.loadLimit_) / kRate;
    const std::int64_t frames = std::llround(Clamp(options.seconds, 0, maxSeconds) * kRate);
    if (frames == 0) return sound;
    auto* samples = new (std::nothrow) std::int16_t[std::size_t(frames) * kChannels];
    if (samples == nullptr) return sound;

    const double volume = Clamp(options.volume, 0, 1) * 32767;
    double attack = Clamp(options.attack, 0, 1e9) * kRate;
    double release = Clamp(options.release, 0, 1e9) * kRate;
    if (attack + release > double(frames)) {  // both shortened in proportion
        const double scale = double(frames) / (attack + release);
        attack *= scale;
        release *= scale;
    }
    const double slide = std::isfinite(options.slide) ? options.slide : 0;
    std::uint32_t random = options.seed == 0 ? 0x9E3779B9u : options.seed;  // never 0
    const auto level = [&random] { return double(NextRandom(random) >> 8) / double(1 << 23) - 1; };
    double noise = options.wave == Wave::Noise ? level() : 0;
    double phase = 0;  // in cycles, [0, 1)
    for (std::int64_t i = 0; i < frames; ++i) {
        double wave = 0;
        switch (options.wave) {
        case Wave::Square:
            wave = phase < 0.5 ? 1 : -1;
            break;
        case Wave::Triangle:
            wave = phase < 0.25 ? 4 * phase : phase < 0.75 ? 2 - 4 * phase : 4 * phase - 4;
            break;
        case Wave::Saw:
            wave = 2 * phase - 1;
            break;
        case Wave::Sine:
            wave = Sine(phase);
            break;
        case Wave::Noise:
            wave = noise;
            break;
        }
        // Rise over the attack, fall over the release, full between.
        const double t = double(i);
        double envelope = 1;
        if (t < attack) envelope = t / attack;
        const double left = double(frames - i);
        if (left < release && left / release < envelope) envelope = left / release;
        const auto sample = std::int16_t(std::lround(volume * envelope * wave));
        samples[2 * i] = sample;
        samples[2 * i + 1] = sample;

        const double frequency = Clamp(options.frequency + slide * (t / kRate), 0, kRate / 2.0);
        const double next = phase + frequency / kRate;
        // Noise takes a new level every half cycle, so its pitch follows too.
        if (options.wave == Wave::Noise && std::floor(next * 2) != std::floor(phase * 2))
            noise = level();
        phase = next - std::floor(next);
    }
    sound.Take(samples, frames);
    return sound;
}
