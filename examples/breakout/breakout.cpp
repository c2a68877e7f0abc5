// Breakout: a paddle, a ball, six rows of bricks and sparks where they break.
//
//   mouse, Left / Right   move the paddle      Space    serve, or play again
//   a finger              moves the paddle     a tap    serves, or plays again
//   a gamepad's stick or d-pad, and A             F11, Alt+Enter   full screen
//   F12                   start, then stop, a GIF clip (breakout-N.gif)
//   Escape                quit
//
// The game runs in fixed steps of 1/60 s on integer sub-pixels, so it plays
// the same on every machine, whatever the frame rate; --seed picks its random
// parts (serve angles, sparks, the autoplayer's aim).
//
//   breakout [--seed N] [--autoplay FRAMES] [--out FILE] [--record DIR] [--watch] [--mute]
//
// --autoplay FRAMES plays by itself for that many frames, one step each and
// as fast as it can, then saves the last frame (breakout.png, or --out FILE)
// and prints "score N"; with SDL_VIDEODRIVER=offscreen it needs no display.
// --record DIR saves every frame as DIR/frame-NNNNN.png. --watch plays by
// itself in the window at 60 frames a second, like a game, until closed.
// Bounces, bricks, a lost ball and the serve sound (tones made at start);
// --mute, or no audio device, keeps it silent, and --autoplay always is.
#include "audio/audio.h"
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"
#include "display/screen.h"
#include "display/text.h"
#include "game/collide.h"
#include "input/frame_clock.h"
#include "input/input.h"
#include "steps.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kSub = 256;  // sub-pixels a pixel: positions and speeds are integers

constexpr int kColumns = 12, kRows = 6;
constexpr int kBrickWidth = 48, kBrickHeight = 16, kGap = 4;
constexpr int kBricksLeft = (kWidth - kColumns * kBrickWidth - (kColumns - 1) * kGap) / 2;
constexpr int kBricksTop = 64;
constexpr int kPaddleWidth = 80, kPaddleHeight = 10, kPaddleTop = 440, kPaddleStep = 7;
constexpr int kTapReach = 12;  // how far a tap may slide and still serve
constexpr int kBallRadius = 5, kServeSpeed = 5 * kSub, kMaxSideSpeed = 5 * kSub;
constexpr int kLives = 3;
constexpr int kMaxSparks = 512, kSparksPerBrick = 14;

const Color kBackground(16, 20, 40);
const Color kRowColours[kRows] = {Color(235, 80, 80),  Color(240, 150, 60), Color(235, 210, 70),
                                  Color(90, 200, 110), Color(70, 160, 235), Color(160, 110, 230)};

// xorshift64*: small, fast and the same everywhere.
struct Random {
    std::uint64_t state;

    explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15u | 1) {}
    std::uint32_t Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return std::uint32_t((state * 0x2545F4914F6CDD1Du) >> 32);
    }
    int Between(int low, int high) { return low + int(Next() % std::uint32_t(high - low + 1)); }
};

struct Spark {
    int x, y, vx, vy;  // sub-pixels
    int life;          // steps left
    Color colour;
};

struct Controls {
    bool left = false, right = false, serve = false;
    bool aim = false;  // paddle's centre to aimX
    int aimX = 0;
};

struct Game {
    bool bricks[kRows][kColumns] = {};
    int bricksLeft;
    int paddleX;         // centre, pixels
    int ballX, ballY;    // centre, sub-pixels
    int ballVX, ballVY;  // sub-pixels a step
    bool serving, over;
    int score, lives;
    Spark sparks[kMaxSparks] = {};
    int sparkCount;
    Random random;
    // What happened during the steps since the sounds last looked.
    bool bounced = false, served = false, lost = false;
    int brokenRow = -1;

    explicit Game(std::uint64_t seed) : random(seed) { Restart(); }

    void Restart()
    {
        for (auto& row : bricks)
            for (bool& brick : row) brick = true;
        bricksLeft = kRows * kColumns;
        paddleX = kWidth / 2;
        serving = true;
        over = false;
        score = 0;
        lives = kLives;
        sparkCount = 0;
        ballVX = ballVY = 0;
        HoldBall();
    }

    void HoldBall()
    {
        ballX = paddleX * kSub;
        ballY = (kPaddleTop - kBallRadius - 1) * kSub;
    }

    void Step(const Controls& controls)
    {
        if (controls.aim) paddleX = controls.aimX;
        if (controls.left) paddleX -= kPaddleStep;
        if (controls.right) paddleX += kPaddleStep;
        paddleX = Clamp(paddleX, kPaddleWidth / 2, kWidth - kPaddleWidth / 2);
        MoveSparks();

        if (serving) {
            HoldBall();
            if (!controls.serve) return;
            if (over) Restart();
            serving = false;
            served = true;
            ballVX = random.Between(-3 * kSub / 2, 3 * kSub / 2);
            ballVY = -kServeSpeed;
            return;
        }
        MoveBall();
    }

    // Along x, then along y: a brick or a wall met on an axis turns that
    // axis's speed around.
    void MoveBall()
    {
        const int r = kBallRadius * kSub;
        ballX += ballVX;
        if (ballX < r || ballX > kWidth * kSub - r) {
            ballX = Clamp(ballX, r, kWidth * kSub - r);
            ballVX = -ballVX;
            bounced = true;
        } else if (HitBrick()) {
            ballX -= ballVX;
            ballVX = -ballVX;
        }
        ballY += ballVY;
        if (ballY < r) {
            ballY = r;
            ballVY = -ballVY;
            bounced = true;
        } else if (HitBrick()) {
            ballY -= ballVY;
            ballVY = -ballVY;
        }
        const int bottom = ballY + r, top = kPaddleTop * kSub;
        const int offset = ballX / kSub - paddleX;
        if (ballVY > 0 && bottom >= top && bottom - ballVY < top + kPaddleHeight * kSub &&
            offset >= -kPaddleWidth / 2 - kBallRadius && offset <= kPaddleWidth / 2 + kBallRadius) {
            // Where it lands on the paddle sets the angle it leaves at.
            ballVY = -ballVY;
            ballVX = offset * kMaxSideSpeed / (kPaddleWidth / 2 + kBallRadius);
            ballY = top - r;
            bounced = true;
        }
        if (ballY - r > kHeight * kSub) {  // lost
            --lives;
            lost = serving = true;
            over = lives == 0;
            HoldBall();
        }
    }

    bool HitBrick()
    {
        // The ball's square box, 2r + 1 pixels a side around its centre pixel.
        const Rect ball{ballX / kSub - kBallRadius, ballY / kSub - kBallRadius, 2 * kBallRadius + 1,
                        2 * kBallRadius + 1};
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                if (!bricks[row][column] || !Overlaps(ball, Brick(row, column))) continue;
                Break(row, column);
                return true;
            }
        return false;
    }

    void Break(int row, int column)
    {
        bricks[row][column] = false;
        brokenRow = row;
        score += (kRows - row) * 10;
        for (int i = 0; i < kSparksPerBrick && sparkCount < kMaxSparks; ++i)
            sparks[sparkCount++] = {(BrickX(column) + kBrickWidth / 2) * kSub,
                                    (BrickY(row) + kBrickHeight / 2) * kSub,
                                    random.Between(-3 * kSub, 3 * kSub),
                                    random.Between(-4 * kSub, kSub),
                                    random.Between(30, 55),
                                    kRowColours[row]};
        if (--bricksLeft == 0) {  // a new wall, the score kept
            for (auto& cells : bricks)
                for (bool& brick : cells) brick = true;
            bricksLeft = kRows * kColumns;
        }
    }

    void MoveSparks()
    {
        int kept = 0;
        for (int i = 0; i < sparkCount; ++i) {
            Spark s = sparks[i];
            s.x += s.vx;
            s.y += s.vy;
            s.vy += kSub / 6;  // gravity
            if (--s.life > 0) sparks[kept++] = s;
        }
        sparkCount = kept;
    }

    static int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }
    static int BrickX(int column) { return kBricksLeft + column * (kBrickWidth + kGap); }
    static int BrickY(int row) { return kBricksTop + row * (kBrickHeight + kGap); }
    static Rect Brick(int row, int column)
    {
        return {BrickX(column), BrickY(row), kBrickWidth, kBrickHeight};
    }
};

// The autoplayer: keeps the ball over a point of the paddle it picks anew
// at every bounce, so that the angles vary with the seed.
struct Autoplayer {
    int aim = 0;
    int lastVY = 0;

    Controls Next(Game& game)
    {
        Controls c;
        if (game.ballVY < 0 && lastVY >= 0)
            aim = game.random.Between(-kPaddleWidth / 2 + 6, kPaddleWidth / 2 - 6);
        lastVY = game.ballVY;
        c.aim = true;
        c.aimX = game.ballX / kSub - aim;
        c.serve = game.serving;
        return c;
    }
};

// The game's sounds, all tones: a brick rings higher the higher its row.
Sound Tone(Wave wave, double frequency, double seconds, double volume, double slide)
{
    ToneOptions o;
    o.wave = wave;
    o.frequency = frequency;
    o.seconds = seconds;
    o.volume = volume;
    o.release = 0.03;
    o.slide = slide;
    return Sound::Tone(o);
}

struct Sounds {
    Sound bounce = Tone(Wave::Square, 660, 0.05, 0.25, 0);
    Sound serve = Tone(Wave::Square, 330, 0.15, 0.25, 2000);  // rising
    Sound lost = Tone(Wave::Saw, 440, 0.4, 0.25, -1000);      // falling
    Sound bricks[kRows];

    Sounds()
    {
        for (int row = 0; row < kRows; ++row)
            bricks[row] =
                Tone(Wave::Triangle, 440 * std::pow(2.0, (kRows - 1 - row) / 4.0), 0.1, 0.35, 0);
    }

    int bouncing = -1;  // the latest bounce's voice: it follows the ball

    // Plays what the latest steps did, panned to where the ball is.
    void Play(Game& game)
    {
        PlayOptions at;
        at.pan = 0.6 * (game.ballX / double(kSub) - kWidth / 2.0) / (kWidth / 2.0);
        audio.SetPan(bouncing, at.pan);  // nothing once it has ended
        if (game.brokenRow >= 0)
            audio.Play(bricks[game.brokenRow], at);
        else if (game.bounced)
            bouncing = audio.Play(bounce, at);
        if (game.served) audio.Play(serve, at);
        if (game.lost) audio.Play(lost);
        game.bounced = game.served = game.lost = false;
        game.brokenRow = -1;
    }
};

// A soft dot with a cross through it: bright in the middle, fading out;
// tinted, turned and added per spark.
Image MakeSparkImage()
{
    Image spark(13, 13);
    const Canvas canvas = spark.Canvas();
    const std::uint8_t alphas[] = {30, 60, 100, 150, 210, 255};
    for (int r = 5, i = 1; r >= 1; --r, ++i)
        FillCircle(canvas, 6, 6, r, Color(255, 255, 255, alphas[i]));
    FillRect(canvas, 0, 6, 13, 7, Color(255, 255, 255, 200));
    FillRect(canvas, 6, 0, 7, 13, Color(255, 255, 255, 200));
    return spark;
}

void Centred(const Canvas& canvas, int y, const char* text, int scale, Color colour)
{
    TextOptions options;
    options.scale = scale;
    const Size size = TextSize(text, options);
    DrawText(canvas, (canvas.width - size.width) / 2, y, text, colour, options);
}

void Draw(const Canvas& canvas, const Game& game, const Image& spark, double fps)
{
    Clear(canvas, kBackground);
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column) {
            if (!game.bricks[row][column]) continue;
            const Rect brick = Game::Brick(row, column);
            FillRect(canvas, brick, kRowColours[row]);
            FillRect(canvas.With(DrawMode::Blend), Rect{brick.x, brick.y, brick.w, 3},
                     Color(255, 255, 255, 70));  // a lit top edge
        }
    FillRect(canvas, Rect{game.paddleX - kPaddleWidth / 2, kPaddleTop, kPaddleWidth, kPaddleHeight},
             Color(220, 225, 235));
    FillCircle(canvas, game.ballX / kSub, game.ballY / kSub, kBallRadius, colors::white);

    const Canvas glow = canvas.With(DrawMode::Add);
    for (int i = 0; i < game.sparkCount; ++i) {
        const Spark& s = game.sparks[i];
        BlitOptions options;
        const int alpha = s.life * 255 / 40;
        options.tint = Color(s.colour.Red(), s.colour.Green(), s.colour.Blue(),
                             std::uint8_t(alpha > 255 ? 255 : alpha));
        const int spin = s.vx < 0 ? -12 : 12;  // degrees a step, the way it flies
        BlitRotated(glow, s.x / kSub, s.y / kSub, spark.Canvas(), double(s.life * spin % 360), 1.0,
                    options);
    }

    TextOptions hud;
    hud.scale = 2;
    char line[64];
    (void)std::snprintf(line, sizeof line, "SCORE %d", game.score);
    DrawText(canvas, 12, 12, line, colors::white, hud);
    (void)std::snprintf(line, sizeof line, "LIVES %d", game.lives);
    DrawText(canvas, canvas.width - 12 - TextSize(line, hud).width, 12, line, colors::white, hud);
    if (fps > 0) {
        (void)std::snprintf(line, sizeof line, "%.0f fps", fps);
        DrawText(canvas, canvas.width - 8 - TextSize(line, {}).width, canvas.height - 18, line,
                 Color(150, 160, 180));
    }

    if (game.serving) {
        // A translucent band behind the prompt.
        FillRect(canvas.With(DrawMode::Blend), 0, 300, canvas.width, 380, Color(0, 0, 0, 150));
        if (game.over) {
            Centred(canvas, 306, "GAME OVER", 3, Color(255, 120, 120));
            Centred(canvas, 352, "press Space to play again", 1, colors::white);
        } else {
            Centred(canvas, 322, "press Space", 2, colors::white);
        }
    }
}

// F12: a clip starts under the first free name, the next F12 finishes it.
void ToggleClip(bool& clipping)
{
    static char name[64];
    if (clipping) {
        clipping = false;
        if (screen.StopGif())
            std::printf("clip saved: %s\n", name);
        else
            std::printf("clip not saved: %s\n", screen.SaveError());
        return;
    }
    for (int n = 1; n < 10000; ++n) {
        (void)std::snprintf(name, sizeof name, "breakout-%d.gif", n);
        std::FILE* existing = std::fopen(name, "rb");
        if (existing == nullptr) break;
        (void)std::fclose(existing);
    }
    clipping = screen.StartGif(name);
    if (clipping)
        std::printf("clip started: %s\n", name);
    else
        std::printf("clip not started: %s\n", screen.SaveError());
}

bool SaveFrame(const char* folder, long frame)
{
    char path[4096];
    (void)std::snprintf(path, sizeof path, "%s/frame-%05ld.png", folder, frame);
    if (screen.SavePng(path)) return true;
    std::printf("not saved: %s\n", screen.SaveError());
    return false;
}

void Usage(std::FILE* to)
{
    (void)std::fprintf(
        to,
        "usage: breakout [--seed N] [--autoplay FRAMES] [--out FILE] [--record DIR]\n"
        "                [--watch] [--mute]\n"
        "  mouse or Left/Right move the paddle, Space serves, Escape quits\n"
        "  a finger moves the paddle, a tap serves\n"
        "  a gamepad's stick or d-pad moves, A serves; F11 or Alt+Enter: full screen\n"
        "  F12 starts a GIF clip (breakout-N.gif in the current folder), F12 again ends it\n"
        "  --seed N          random parts (default 1)\n"
        "  --autoplay FRAMES play by itself for FRAMES frames, save the last one, print the score\n"
        "  --out FILE        where --autoplay saves (default breakout.png)\n"
        "  --record DIR      save every frame as DIR/frame-NNNNN.png\n"
        "  --watch           play by itself in the window at 60 fps until closed\n"
        "  --mute            no sound (--autoplay never has any)\n");
}

// A whole number from 0 to LONG_MAX, nothing else: strtol's saturation at a
// number too large is refused, not taken as LONG_MAX.
bool Number(const char* text, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 0 && errno != ERANGE;
}

}  // namespace

int main(int argc, char* argv[])
{
    long seed = 1, autoplay = -1;
    const char* out = "breakout.png";
    const char* record = nullptr;
    bool watch = false, mute = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0) {
            Usage(stdout);
            return 0;
        }
        if ((std::strcmp(argv[i], "--seed") == 0 && hasValue && Number(argv[i + 1], seed)) ||
            (std::strcmp(argv[i], "--autoplay") == 0 && hasValue &&
             Number(argv[i + 1], autoplay))) {
            ++i;
        } else if (std::strcmp(argv[i], "--out") == 0 && hasValue) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--record") == 0 && hasValue) {
            record = argv[++i];
        } else if (std::strcmp(argv[i], "--watch") == 0) {
            watch = true;
        } else if (std::strcmp(argv[i], "--mute") == 0) {
            mute = true;
        } else {
            const bool numeric =
                std::strcmp(argv[i], "--seed") == 0 || std::strcmp(argv[i], "--autoplay") == 0;
            if (numeric && hasValue)
                (void)std::fprintf(stderr,
                                   "breakout: bad argument '%s %s' (a whole number from 0 to "
                                   "%ld)\n",
                                   argv[i], argv[i + 1], LONG_MAX);
            else
                (void)std::fprintf(stderr, "breakout: bad argument '%s'\n", argv[i]);
            Usage(stderr);
            return 2;
        }
    }

    screen.Open("Breakout", kWidth, kHeight);
    screen.CreateBuffer();
    const Canvas canvas = screen.Canvas();
    const Image spark = MakeSparkImage();
    Game game{std::uint64_t(seed)};
    int status = 0;

    if (autoplay >= 0) {
        Autoplayer player;
        for (long frame = 0; frame < autoplay && !input.QuitRequested(); ++frame) {
            input.Update();
            game.Step(player.Next(game));
            Draw(canvas, game, spark, 0);
            screen.Present();
            if (record != nullptr && !SaveFrame(record, frame)) {
                status = 1;  // a recording with holes is no recording: stop at the first
                break;
            }
        }
        if (!screen.SavePng(out)) {
            std::printf("not saved: %s\n", screen.SaveError());
            status = 1;
        }
        std::printf("score %d\n", game.score);
        screen.Close();
        return status;
    }

    // Sound where there is a device; the game is the same without.
    Sounds sounds;
    if (!mute) (void)audio.Open();
    // Vsync where the display has it, else the clock's own deadlines; the
    // simulation catches up in whole steps either way.
    const bool vsync = screen.SetVsync(true);
    FrameClock clock(vsync ? 0.0 : 60.0);
    StepAccount account;
    bool serve = false;  // kept until a step takes it
    int lastMouseX = input.mouseX;
    std::vector<Touch> landings;  // where each finger down came down
    long frame = 0;
    Autoplayer player;
    bool fullscreen = false, clipping = false;
    while (true) {
        input.Update();
        if (input.QuitRequested() || input.KeyPressed(KeyEscape)) break;
        Controls controls;
        controls.left = input.KeyHeld(KeyLeft);
        controls.right = input.KeyHeld(KeyRight);
        if (input.mouseX != lastMouseX) {
            controls.aim = true;
            controls.aimX = input.mouseX;
            lastMouseX = input.mouseX;
        }
        // A finger: the paddle follows the first one down; a tap (a finger
        // lifted near where it landed) serves, a drag does not.
        if (input.TouchCount() > 0) {
            controls.aim = true;
            controls.aimX = input.GetTouch(0).x;
        }
        for (int i = 0; i < input.TouchCount(); ++i) {
            const Touch t = input.GetTouch(i);
            const auto same = [&](const Touch& l) { return l.id == t.id; };
            if (t.pressed) {  // an id down again replaces its old landing
                landings.erase(std::remove_if(landings.begin(), landings.end(), same),
                               landings.end());
                landings.push_back(t);
            }
            const auto landed = std::find_if(landings.begin(), landings.end(), same);
            if (!t.released || landed == landings.end()) continue;
            serve = serve || (std::abs(t.x - landed->x) <= kTapReach &&
                              std::abs(t.y - landed->y) <= kTapReach);
            landings.erase(landed);
        }
        const int steps = account.Take(clock.FrameSeconds());
        serve = serve || input.KeyPressed(KeySpace);
        for (int pad = 0; pad < Input::gamepadCapacity; ++pad) {  // any pad
            const float x = input.GamepadAxis(pad, GamepadLeftX);
            controls.left = controls.left || input.GamepadHeld(pad, GamepadLeft) || x < -0.5f;
            controls.right = controls.right || input.GamepadHeld(pad, GamepadRight) || x > 0.5f;
            serve = serve || input.GamepadPressed(pad, GamepadA);
        }
        const bool alt = input.KeyHeld(KeyLeftAlt) || input.KeyHeld(KeyRightAlt);
        if (input.KeyPressed(KeyF11) || (alt && input.KeyPressed(KeyEnter))) {
            fullscreen = !fullscreen;
            screen.SetFullscreen(fullscreen);
        }
        if (input.KeyPressed(KeyF12)) ToggleClip(clipping);
        for (int step = 0; step < steps; ++step) {
            controls.serve = serve;
            game.Step(watch ? player.Next(game) : controls);
            sounds.Play(game);
            serve = false;
            controls.aim = false;
        }

        Draw(canvas, game, spark, clock.Fps());
        screen.Present();
        if (record != nullptr && !SaveFrame(record, frame++)) {
            status = 1;
            break;
        }
        if (std::fflush(stdout) != 0) break;
        clock.Wait();
    }
    audio.Close();
    screen.Close();
    return status;
}
