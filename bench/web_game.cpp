// A game's page using what most games use, for bench/web_bench.py and the
// browser test to weigh: text in a font, a sound file and a music, each
// loaded from a file beside the page (FILES), and a few frames drawn. Prints
// one line for what it could not load, and "game ready" when all is done.
#include "audio/audio.h"
#include "display/font.h"
#include "display/raster.h"
#include "display/screen.h"
#include "display/text.h"

#include <cstdio>

int main()
{
    screen.Open("Game", 640, 480);
    screen.CreateBuffer();
    Font font;
    if (!font.Load("DejaVuSans.ttf", 24)) std::printf("%s\n", font.Error());
    TextOptions text;
    if (!font.Empty()) text.font = &font;
    // Without a device (a headless browser) the files are not decoded, but
    // the page still carries every decoder a game's would.
    (void)audio.Open();
    Sound bounce;
    if (audio.IsOpen() && !bounce.Load("tone.ogg")) std::printf("%s\n", bounce.Error());
    Music music;
    if (audio.IsOpen() && !music.Open("tone.flac")) std::printf("%s\n", music.Error());
    if (audio.IsOpen()) {
        (void)audio.PlayMusic(music);
        (void)audio.Play(bounce);
    }
    for (int frame = 0; frame < 30; ++frame) {
        screen.Clear(Color(16, 20, 40));
        DrawText(20 + frame, 200, "A game with a font, sounds and music", colors::white, text);
        screen.Present();
    }
    std::printf("game ready\n");
    screen.Close();
    return 0;
}
