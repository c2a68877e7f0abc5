// Sound's samples: tones worked out the same everywhere, files decoded by the
// mixer, and bad files refused with their one-line reason, the sound kept.
#include "audio/audio.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

std::uint64_t Hash(const Sound& sound)
{
    std::uint64_t h = 1469598103934665603u;  // FNV-1a over the samples' bytes
    const auto* bytes = reinterpret_cast<const unsigned char*>(sound.Samples());
    for (std::int64_t i = 0; i < sound.Frames() * 4; ++i) h = (h ^ bytes[i]) * 1099511628211u;
    return h;
}

TEST(Tone, TheDefaultsAreTheDocumentedOnes)
{
    const ToneOptions o;
    EXPECT_EQ(o.wave, Wave::Square);
    EXPECT_EQ(o.frequency, 440);
    EXPECT_EQ(o.seconds, 0.2);
    EXPECT_EQ(o.volume, 0.5);
    EXPECT_EQ(o.attack, 0.005);
    EXPECT_EQ(o.release, 0.05);
    EXPECT_EQ(o.slide, 0);
    EXPECT_EQ(o.seed, 1u);
    const PlayOptions p;
    EXPECT_EQ(p.volume, 1);
    EXPECT_EQ(p.pan, 0);
    EXPECT_EQ(p.loops, 0);
}

// The same options give the same samples on every machine: these hashes were
// taken once and must never change.
TEST(Tone, TheSameOptionsGiveTheSameSamplesEverywhere)
{
    const struct {
        Wave wave;
        double frequency, slide;
        unsigned seed;
        std::uint64_t hash;
    } cases[] = {
        {Wave::Square, 440, 0, 1, 0xe917bfbe901f6803u},   {Wave::Triangle, 523.25, 0, 1, 0xbf898431c2c041dfu},
        {Wave::Saw, 110, 300, 1, 0x0907690c39491f1bu},    {Wave::Sine, 1000, -2000, 1, 0x80ba1db8060be1d3u},
        {Wave::Noise, 2000, 0, 1, 0x81492d87904dc8dbu},   {Wave::Noise, 2000, 0, 2, 0x6ace1b357ba8a87bu},
    };
    for (const auto& c : cases) {
        ToneOptions options;
        options.wave = c.wave;
        options.frequency = c.frequency;
        options.slide = c.slide;
        options.seed = c.seed;
        const Sound a = Sound::Tone(options), b = Sound::Tone(options);
        ASSERT_EQ(a.Frames(), 9600);
        EXPECT_EQ(Hash(a), Hash(b));
        EXPECT_EQ(Hash(a), c.hash) << "wave " << int(c.wave) << " at " << c.frequency << " Hz";
    }
}
}  // namespace
