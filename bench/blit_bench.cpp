// Blits and drawing into images against what a user would otherwise pick,
// in one run: memcpy of the same rows for Copy, pixman's OVER (premultiplied
// a8r8g8b8) and SDL_BlitSurface for Blend, SDL's colour-key blit for Mask,
// SDL_BlitScaled for a x3 blit, the same Blend blit for a translucent
// FillRect, and each primitive on the screen for the same call into an
// image. Each case is "Group/case/who"; bench/report.py compares "ours"
// with the peer its target names.
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"
#include "display/screen.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Times groups of cases that do the same drawing, one through the project's own calls and the rest
// through a peer, over one shared set of pictures. Register only names the cases; the first one to
// run builds the pictures, surfaces and pixman images in Setup, and later ones get the same World
// back. Each case calls Setup before its timed loop, so building is not measured. Nothing clears
// the targets between iterations or cases, and nothing looks at the resulting pixels: only speed
// is reported, in pixels or, for the primitives, shapes per second.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSprite = 64;
constexpr std::int64_t kScreenPixels = std::int64_t(kWidth) * kHeight;
constexpr std::int64_t kSpritesPixels = std::int64_t(1000) * kSprite * kSprite;

// A picture with every kind of pixel a sprite has: transparent corners, a
// translucent rim and an opaque middle, over a colour ramp.
void Paint(Image& image, int alphaScale)
{
    const int w = image.Width(), h = image.Height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distances from the centre are doubled so that they stay whole for even sizes: at w =
            // 64, x runs from -63 to 63 and never hits 0.
            const int dx = 2 * x - w + 1, dy = 2 * y - h + 1;
            // q / r is (dx / w)² + (dy / h)², so q = r is the ellipse that touches the image's
            // edges. Both are multiplied out to avoid fractions, and need 64 bits: r is about
            // 9.4e10 at 640x480.
            const long long q = (long long)dx * dx * h * h + (long long)dy * dy * w * w;
            const long long r = (long long)w * w * h * h;
            // Transparent from the ellipse outwards, opaque inside half its radius, and in between
            // falling evenly with the squared radius. In a 64x64 image, x = 56, y = 32 gives dx =
            // 49, dy = 1 and q / r = 2402 / 4096, so alpha is 255 - 114 = 141. Inside the ellipse
            // it is at least 1 before scaling.
            int alpha = q >= r ? 0 : q * 4 < r ? 255 : int(255 - 255 * (q - r / 4) / (r - r / 4));
            // The scale is the alpha the middle ends with: at 200 no pixel stays opaque, and the
            // 141 above becomes 110.
            alpha = alpha * alphaScale / 255;
            image.Pixels()[x + y * w] = Color(std::uint8_t(x * 255 / w), std::uint8_t(y * 255 / h),
                                              std::uint8_t(160), std::uint8_t(alpha));
        }
}

// The same pixels premultiplied, as pixman's a8r8g8b8 holds them.
std::vector<std::uint32_t> Premultiplied(const Image& image)
{
    std::vector<std::uint32_t> out(std::size_t(image.Width()) * image.Height());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const Color c = image.Pixels()[i];
        // Adding 127 rounds to the nearest: 160 at alpha 200 is 32127 / 255 = 125. The result
        // never exceeds alpha, which premultiplied pixels must keep to, and alpha 0 gives 0.
        auto mul = [&](std::uint32_t v) { return (v * c.Alpha() + 127) / 255; };
        out[i] = std::uint32_t(c.Alpha()) << 24 | mul(c.Red()) << 16 | mul(c.Green()) << 8 |
                 mul(c.Blue());
    }
    return out;
}

// Owns the pixels that everything else here points into. The SDL surfaces and pixman images borrow
// the memory of the images and the two premultiplied vectors, so none of those may be resized or
// replaced once Setup has wrapped them.
struct World {
    Image screenPixels{kWidth, kHeight};  // what `screen` draws into
    Image canvas{kWidth, kHeight};        // an image of the same size
    Image picture{kWidth, kHeight};       // translucent, for Blend
    Image keyed{kWidth, kHeight};         // alpha 0 or 255, for Mask
    Image flat{kWidth, kHeight};          // one translucent colour
    Image sprite{kSprite, kSprite};
    Image small{320, 240};
    Image big{960, 720};
    std::vector<std::uint32_t> picturePremultiplied, spritePremultiplied;
    std::vector<SDL_Point> places;  // 1,000 sprites, all on the screen
    SDL_Surface* target = nullptr;
    SDL_Surface* pictureSurface = nullptr;
    SDL_Surface* keyedSurface = nullptr;
    SDL_Surface* spriteSurface = nullptr;
    SDL_Surface* smallSurface = nullptr;
    SDL_Surface* bigSurface = nullptr;
    pixman_image_t* pixmanTarget = nullptr;
    pixman_image_t* pixmanPicture = nullptr;
    pixman_image_t* pixmanSprite = nullptr;
};

// Alpha 0x80, about half. The flat image and the FillRect case share it, so both blend the same
// colour.
const Color kTranslucent(0x80406080u);

SDL_Surface* Wrap(Image& image)
{
    // The surface uses the image's memory without copying it, so the image must outlive it. The
    // pitch is in bytes: four for each pixel, with no padding between rows.
    return SDL_CreateRGBSurfaceWithFormatFrom(image.Pixels(), image.Width(), image.Height(), 32,
                                              image.Width() * 4, SDL_PIXELFORMAT_ARGB8888);
}

pixman_image_t* PixmanOf(std::uint32_t* words, int w, int h)
{
    // Borrows `words` too, and takes the stride in bytes. For a source, the words must already be
    // premultiplied, which is why the pictures go through Premultiplied first.
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, words, w * 4);
}

World& Setup()
{
    // Built once and kept until the process ends. A benchmark function can be entered several
    // times while the iteration count is being found, and each later entry returns here at once.
    static World* world = nullptr;
    if (world != nullptr) return *world;
    world = new World;
    World& w = *world;
    // No subsystem is asked for: the surfaces live in plain memory and need no window or video
    // driver.
    if (SDL_Init(0) != 0) std::abort();
    // Points the global screen at an ordinary image, so drawing on the screen, SDL's target and
    // pixman's target all write the same memory.
    screen.width = kWidth;
    screen.height = kHeight;
    screen.pixels = w.screenPixels.Pixels();
    Clear(w.screenPixels.Canvas(), Color(0xFF203040u));
    Clear(w.canvas.Canvas(), Color(0xFF203040u));
    Paint(w.picture, 200);
    Paint(w.keyed, 255);
    // Paint leaves a translucent rim; making each non-zero alpha 255 leaves only 0 and 255. The
    // opaque part is the ellipse, about 241,000 of the 307,200 pixels.
    for (int i = 0; i < kWidth * kHeight; ++i)
        if (w.keyed.Pixels()[i].Alpha() != 0) w.keyed.Pixels()[i].argb |= 0xFF000000u;
    Clear(w.flat.Canvas(), kTranslucent);
    Paint(w.sprite, 255);
    Paint(w.small, 255);
    // Must follow the painting, since it copies the pixels as they are now, and come before
    // PixmanOf takes the vectors' addresses.
    w.picturePremultiplied = Premultiplied(w.picture);
    w.spritePremultiplied = Premultiplied(w.sprite);
    // A fixed seed gives the same places on each run, so runs can be compared.
    std::mt19937 random(8);
    // The + 1 lets a sprite touch the far edges: x is at most 576 and y at most 416, and 576 + 64
    // = 640. The memcpy case does no clipping, so a place any further out would make it write past
    // the screen.
    for (int i = 0; i < 1000; ++i)
        w.places.push_back(
            {int(random() % (kWidth - kSprite + 1)), int(random() % (kHeight - kSprite + 1))});

    w.target = Wrap(w.screenPixels);
    w.pictureSurface = Wrap(w.picture);
    SDL_SetSurfaceBlendMode(w.pictureSurface, SDL_BLENDMODE_BLEND);
    w.keyedSurface = Wrap(w.keyed);
    // SDL gives a surface with an alpha channel the blend mode by default; it is turned off here,
    // and for the small surface below, so that their blits do not blend.
    SDL_SetSurfaceBlendMode(w.keyedSurface, SDL_BLENDMODE_NONE);
    SDL_SetColorKey(w.keyedSurface, SDL_TRUE, w.keyed.Pixels()[0].argb);  // the corner: alpha 0
    w.spriteSurface = Wrap(w.sprite);
    SDL_SetSurfaceBlendMode(w.spriteSurface, SDL_BLENDMODE_BLEND);
    w.smallSurface = Wrap(w.small);
    SDL_SetSurfaceBlendMode(w.smallSurface, SDL_BLENDMODE_NONE);
    w.bigSurface = Wrap(w.big);
    w.pixmanTarget =
        PixmanOf(reinterpret_cast<std::uint32_t*>(w.screenPixels.Pixels()), kWidth, kHeight);
    w.pixmanPicture = PixmanOf(w.picturePremultiplied.data(), kWidth, kHeight);
    w.pixmanSprite = PixmanOf(w.spritePremultiplied.data(), kSprite, kSprite);
    return w;
}

Canvas Screen() { return screen.Canvas(); }

void Pixels(benchmark::State& state, std::int64_t perIteration)
{
    // Called after the timed loop, when iterations() holds the final count; the library turns the
    // total into items per second.
    state.SetItemsProcessed(state.iterations() * perIteration);
}

// --- Copy ---------------------------------------------------------------

void CopyOurs(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        Blit(Screen(), 0, 0, w.keyed.Canvas());
        // Makes the compiler assume that all memory is read here, so it cannot drop the drawing as
        // having no effect.
        benchmark::ClobberMemory();
    }
    Pixels(state, kScreenPixels);
}

// The plain loops a careful user would write: pointers and sizes in locals.
void CopyMemcpy(benchmark::State& state)
{
    World& w = Setup();
    Color* const to = screen.pixels;
    const Color* const from = w.keyed.Pixels();
    const std::ptrdiff_t width = w.keyed.Width(), height = w.keyed.Height(), stride = screen.width;
    for (auto _ : state) {
        // The image's rows are packed, so the source steps by its width while the target steps by
        // the screen's.
        for (std::ptrdiff_t y = 0; y < height; ++y)
            std::memcpy(static_cast<void*>(to + y * stride), from + y * width,
                        std::size_t(width) * sizeof(Color));
        benchmark::ClobberMemory();
    }
    Pixels(state, kScreenPixels);
}

void SpritesCopyOurs(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        for (const SDL_Point& p : w.places) Blit(Screen(), p.x, p.y, w.sprite.Canvas());
        benchmark::ClobberMemory();
    }
    Pixels(state, kSpritesPixels);
}

void SpritesCopyMemcpy(benchmark::State& state)
{
    World& w = Setup();
    Color* const pixels = screen.pixels;
    const Color* const sprite = w.sprite.Pixels();
    const std::ptrdiff_t width = w.sprite.Width(), height = w.sprite.Height(),
                         stride = screen.width;
    for (auto _ : state) {
        // At the furthest place, (576, 416), the last row starts at pixel 479 * 640 + 576 =
        // 307,136 and its 64 pixels end exactly at the screen's 307,200.
        for (const SDL_Point& p : w.places)
            for (std::ptrdiff_t y = 0; y < height; ++y)
                std::memcpy(static_cast<void*>(pixels + (p.y + y) * stride + p.x),
                            sprite + y * width, std::size_t(width) * sizeof(Color));
        benchmark::ClobberMemory();
    }
    Pixels(state, kSpritesPixels);
}

// --- Blend --------------------------------------------------------------

void BlendOurs(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        Blit(Screen().With(DrawMode::Blend), 0, 0, w.picture.Canvas());
        benchmark::ClobberMemory();
    }
    Pixels(state, kScreenPixels);
}

void BlendPixman(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        // The zeros are the source, mask and target origins in turn. OVER adds the premultiplied
        // source to the target times (255 - alpha) / 255, so it has no source multiply to do.
        pixman_image_composite32(PIXMAN_OP_OVER, w.pixmanPicture, nullptr, w.pixmanTarget, 0, 0, 0,
                                 0, 0, 0, kWidth, kHeight);
        benchmark::ClobberMemory();
    }
    Pixels(state, kScreenPixels);
}

void BlendSdl(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        // Made anew for each blit because SDL writes the clipped rectangle back into it. Only its
        // position is read; the size comes from the source.
        SDL_Rect at{0, 0, kWidth, kHeight};
        SDL_BlitSurface(w.pictureSurface, nullptr, w.target, &at);
        benchmark::ClobberMemory();
    }
    Pixels(state, kScreenPixels);
}

void SpritesBlendOurs(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        // The blending canvas is made once for all 1,000 sprites, while the Copy case asks for the
        // screen's canvas at each sprite.
        const Canvas target = Screen().With(DrawMode::Blend);
        for (const SDL_Point& p : w.places) Blit(target, p.x, p.y, w.sprite.Canvas());
        benchmark::ClobberMemory();
    }
    Pixels(state, kSpritesPixels);
}

void SpritesBlendPixman(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        for (const SDL_Point& p : w.places)
            pixman_image_composite32(PIXMAN_OP_OVER, w.pixmanSprite, nullptr, w.pixmanTarget, 0, 0,
                                     0, 0, p.x, p.y, kSprite, kSprite);
        benchmark::ClobberMemory();
    }
    Pixels(state, kSpritesPixels);
}

void SpritesBlendSdl(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        for (const SDL_Point& p : w.places) {
            SDL_Rect at{p.x, p.y, kSprite, kSprite};
            SDL_BlitSurface(w.spriteSurface, nullptr, w.target, &at);
        }
        benchmark::ClobberMemory();
    }
    Pixels(state, kSpritesPixels);
}

// --- Mask, scale, translucent fill ---------------------------------------

void MaskOurs(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        Blit(Screen().With(DrawMode::Mask), 0, 0, w.keyed.Canvas());
        benchmark::ClobberMemory();
    }
    // Counts every pixel visited, the transparent ones included.
    Pixels(state, kScreenPixels);
}

void MaskSdl(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        SDL_Rect at{0, 0, kWidth, kHeight};
        SDL_BlitSurface(w.keyedSurface, nullptr, w.target, &at);
        benchmark::ClobberMemory();
    }
    Pixels(state, kScreenPixels);
}

void ScaledOurs(benchmark::State& state)
{
    World& w = Setup();
    BlitOptions x3;
    // 320x240 times 3 fills the 960x720 target exactly, and the rate counts target pixels, not
    // source pixels.
    x3.scale = 3;
    for (auto _ : state) {
        Blit(w.big.Canvas(), 0, 0, w.small.Canvas(), x3);
        benchmark::ClobberMemory();
    }
    Pixels(state, std::int64_t(960) * 720);
}

void ScaledSdl(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        // Unlike SDL_BlitSurface, the scaled blit reads the size here, and the factor of 3 comes
        // from it.
        SDL_Rect at{0, 0, 960, 720};
        SDL_BlitScaled(w.smallSurface, nullptr, w.bigSurface, &at);
        benchmark::ClobberMemory();
    }
    Pixels(state, std::int64_t(960) * 720);
}

void FillTranslucentOurs(benchmark::State& state)
{
    // The World is not used directly, but the call is needed: it is what gives the screen its
    // pixels.
    Setup();
    for (auto _ : state) {
        FillRect(Screen().With(DrawMode::Blend), 0, 0, kWidth, kHeight, kTranslucent);
        benchmark::ClobberMemory();
    }
    Pixels(state, kScreenPixels);
}

void FillTranslucentBlit(benchmark::State& state)
{
    World& w = Setup();
    for (auto _ : state) {
        // Every source pixel holds kTranslucent, so this blends the same colour over the same area
        // as the fill, but reads it from memory.
        Blit(Screen().With(DrawMode::Blend), 0, 0, w.flat.Canvas());
        benchmark::ClobberMemory();
    }
    Pixels(state, kScreenPixels);
}

// --- Primitives into an image and onto the screen ------------------------

struct Shape {
    // Raw numbers that each primitive reads its own way: as points, or with x2 and y2 as a size,
    // or with x2 cut down to a radius.
    int x1, y1, x2, y2, x3, y3;
};

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = [] {
        // Seeded, so every primitive and both targets get the same 200 shapes. The braces below
        // evaluate left to right, which fixes which number goes to which field.
        std::mt19937 random(21);
        std::vector<Shape> out;
        out.reserve(200);
        for (int i = 0; i < 200; ++i)
            out.push_back({int(random() % kWidth), int(random() % kHeight), int(random() % kWidth),
                           int(random() % kHeight), int(random() % kWidth),
                           int(random() % kHeight)});
        return out;
    }();
    return shapes;
}

const Color kInk(0xFF40C0E0u);

// Each primitive twice: into `canvas` (ours) and through the screen form.
template <bool kImage> void Primitive(benchmark::State& state, int which)
{
    World& w = Setup();
    const Canvas canvas = w.canvas.Canvas();
    const std::vector<Shape>& shapes = Shapes();
    for (auto _ : state) {
        for (const Shape& s : shapes) {
            switch (which) {
            case 0:
                // The corner is halved to at most (319, 239) but the size is not, so a rectangle
                // can reach x = 319 + 639 = 958 and many need clipping.
                if (kImage)
                    FillRect(canvas, s.x1 / 2, s.y1 / 2, s.x2, s.y2, kInk);
                else
                    FillRect(s.x1 / 2, s.y1 / 2, s.x2, s.y2, kInk);
                break;
            case 1:
                if (kImage)
                    DrawLine(canvas, s.x1, s.y1, s.x2, s.y2, kInk);
                else
                    DrawLine(s.x1, s.y1, s.x2, s.y2, kInk);
                break;
            case 2:
                if (kImage)
                    DrawRect(canvas, s.x1 / 2, s.y1 / 2, s.x2, s.y2, kInk);
                else
                    DrawRect(s.x1 / 2, s.y1 / 2, s.x2, s.y2, kInk);
                break;
            case 3:
                if (kImage)
                    DrawCircle(canvas, s.x1, s.y1, s.x2 / 4, kInk);
                else
                    DrawCircle(s.x1, s.y1, s.x2 / 4, kInk);
                break;
            case 4:
                if (kImage)
                    FillCircle(canvas, s.x1, s.y1, s.x2 / 8, kInk);
                else
                    FillCircle(s.x1, s.y1, s.x2 / 8, kInk);
                break;
            case 5:
                if (kImage)
                    FillTriangle(canvas, s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, kInk);
                else
                    FillTriangle(s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, kInk);
                break;
            default:
                if (kImage)
                    SetPixel(canvas, s.x1, s.y1, kInk);
                else
                    screen.SetPixel(s.x1, s.y1, kInk);
                break;
            }
        }
        benchmark::ClobberMemory();
    }
    // Shapes, not pixels: the rates of two different primitives say nothing about each other.
    state.SetItemsProcessed(state.iterations() * std::int64_t(shapes.size()));
}

void Register()
{
    Add("Blit/copy-640x480/ours", CopyOurs);
    Add("Blit/copy-640x480/memcpy", CopyMemcpy);
    Add("Blit/copy-64x64-sprites/ours", SpritesCopyOurs);
    Add("Blit/copy-64x64-sprites/memcpy", SpritesCopyMemcpy);
    Add("Blit/blend-640x480/ours", BlendOurs);
    Add("Blit/blend-640x480/pixman", BlendPixman);
    Add("Blit/blend-640x480/SDL", BlendSdl);
    Add("Blit/blend-64x64-sprites/ours", SpritesBlendOurs);
    Add("Blit/blend-64x64-sprites/pixman", SpritesBlendPixman);
    Add("Blit/blend-64x64-sprites/SDL", SpritesBlendSdl);
    Add("Blit/mask-640x480/ours", MaskOurs);
    Add("Blit/mask-640x480/SDL-colour-key", MaskSdl);
    Add("Blit/x3-320x240/ours", ScaledOurs);
    Add("Blit/x3-320x240/SDL_BlitScaled", ScaledSdl);
    Add("FillRect/translucent-640x480/ours", FillTranslucentOurs);
    Add("FillRect/translucent-640x480/blend-blit", FillTranslucentBlit);
    // The order must match the case numbers in Primitive, which gets the index as `which`;
    // SetPixel, index 6, is reached through its default.
    const char* names[] = {"FillRect",   "DrawLine",     "DrawRect", "DrawCircle",
                           "FillCircle", "FillTriangle", "SetPixel"};
    for (int i = 0; i < 7; ++i) {
        const std::string name = std::string("Image/") + names[i];
        Add(name + "/ours", Primitive<true>, i);
        Add(name + "/screen", Primitive<false>, i);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come first, as RunBenchmarks can only run what is already registered.
    Register();
    return RunBenchmarks(argc, argv);
}
