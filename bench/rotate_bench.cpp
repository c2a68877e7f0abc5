// Turned and scaled blits against what a user would otherwise pick, in one
// run: a 256 x 256 sprite at 30 degrees and scale 1.5, blended onto a
// 640 x 480 picture, by BlitRotated, by SDL2_gfx's rotozoomSurface (which
// makes a new surface, then blitted and freed) and by SDL's software
// renderer (SDL_RenderCopyEx into the same surface); smooth against
// rotozoomSurface's smoothing; and the cost per covered pixel against a
// plain Blit of as many pixels in the same mode. Each case is
// "Group/case/who"; bench/report.py compares "ours" with the peer its
// target names.
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "bench/software_renderer.h"
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"

#include <SDL.h>
#include <SDL2_rotozoom.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr int kWidth = 640, kHeight = 480, kSprite = 256;
constexpr double kDegrees = 30, kScale = 1.5;

// A round sprite over a colour ramp: transparent corners, a translucent rim
// and an opaque middle, as sprites have.
void Paint(Image& image)
{
    const int w = image.Width(), h = image.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int dx = 2 * x - w + 1, dy = 2 * y - h + 1;
            const long long q = (long long)dx * dx + (long long)dy * dy, r = (long long)w * w;
            const int alpha = q >= r      ? 0
                              : q * 4 < r ? 255
                                          : int(255 - 255 * (q - r / 4) / (r - r / 4));
            image.Pixels()[x + y * w] = Color(std::uint8_t(x * 255 / w), std::uint8_t(y * 255 / h),
                                              std::uint8_t(160), std::uint8_t(alpha));
        }
}

struct World {
    Image picture{kWidth, kHeight};
    Image sprite{kSprite, kSprite};
    Image block;  // as many pixels as the turned sprite covers, for Blit
    SDL_Surface* target = nullptr;
    SDL_Surface* spriteSurface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

// The pixels BlitRotated writes for the case: an opaque sprite onto a
// transparent picture.
long long Covered()
{
    Image opaque(kSprite, kSprite), out(kWidth, kHeight);
    Clear(opaque.Canvas(), colors::white);
    BlitRotated(out.Canvas(), kWidth / 2, kHeight / 2, opaque.Canvas(), kDegrees, kScale);
    long long n = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) n += out.Pixels()[i].Alpha() != 0;
    return n;
}

void Make(World& w)
{
    Clear(w.picture.Canvas(), Color(0xFF203040u));
    Paint(w.sprite);
    const int side = int(kSprite * kScale);
    w.block = Image(side, int((Covered() + side / 2) / side));
    Paint(w.block);
    w.target = SurfaceOver(w.picture.Pixels(), kWidth, kHeight, kWidth);
    w.spriteSurface = SurfaceOver(w.sprite.Pixels(), kSprite, kSprite, kSprite);
    SDL_SetSurfaceBlendMode(w.spriteSurface, SDL_BLENDMODE_BLEND);
    w.renderer = NearestRendererInto(w.target);
    w.texture = TextureFrom(w.renderer, w.spriteSurface, SDL_BLENDMODE_BLEND);
}

World& Setup() { return MadeOnce(Make); }

Canvas Blended(World& w) { return w.picture.Canvas().With(DrawMode::Blend); }

void Ours(benchmark::State& state, bool smooth)
{
    World& w = Setup();
    BlitOptions options;
    options.smooth = smooth;
    for (auto _ : state) {
        BlitRotated(Blended(w), kWidth / 2, kHeight / 2, w.sprite.Canvas(), kDegrees, kScale,
                    options);
        benchmark::ClobberMemory();
    }
}

// What a user of SDL2_gfx writes: turn into a new surface, blit it centred,
// free it. SDL2_gfx turns counter-clockwise.
void Rotozoom(benchmark::State& state, bool smooth)
{
    World& w = Setup();
    for (auto _ : state) {
        SDL_Surface* turned = rotozoomSurface(w.spriteSurface, -kDegrees, kScale,
                                              smooth ? SMOOTHING_ON : SMOOTHING_OFF);
        SDL_SetSurfaceBlendMode(turned, SDL_BLENDMODE_BLEND);
        SDL_Rect at{kWidth / 2 - turned->w / 2, kHeight / 2 - turned->h / 2, turned->w, turned->h};
        SDL_BlitSurface(turned, nullptr, w.target, &at);
        SDL_FreeSurface(turned);
        benchmark::ClobberMemory();
    }
}

void RenderCopyEx(benchmark::State& state)
{
    World& w = Setup();
    const int side = int(kSprite * kScale);
    const SDL_Rect at{kWidth / 2 - side / 2, kHeight / 2 - side / 2, side, side};
    for (auto _ : state) {
        SDL_RenderCopyEx(w.renderer, w.texture, nullptr, &at, kDegrees, nullptr, SDL_FLIP_NONE);
        SDL_RenderFlush(w.renderer);
        benchmark::ClobberMemory();
    }
}

void PlainBlit(benchmark::State& state)
{
    World& w = Setup();
    const int x = (kWidth - w.block.Width()) / 2, y = (kHeight - w.block.Height()) / 2;
    for (auto _ : state) {
        Blit(Blended(w), x, y, w.block.Canvas());
        benchmark::ClobberMemory();
    }
}

void Register()
{
    const char* nearest = "BlitRotated/256x256-30deg-x1.5/";
    Add(std::string(nearest) + "ours", Ours, false);
    Add(std::string(nearest) + "rotozoomSurface", Rotozoom, false);
    Add(std::string(nearest) + "SDL_RenderCopyEx", RenderCopyEx);
    const char* smooth = "BlitRotated/256x256-30deg-x1.5-smooth/";
    Add(std::string(smooth) + "ours", Ours, true);
    Add(std::string(smooth) + "rotozoomSurface", Rotozoom, true);
    const char* perPixel = "BlitRotated/per-covered-pixel/";
    Add(std::string(perPixel) + "ours", Ours, false);
    Add(std::string(perPixel) + "Blit", PlainBlit);
}

}  // namespace

int main(int argc, char** argv)
{
    Register();
    return RunBenchmarks(argc, argv);
}
