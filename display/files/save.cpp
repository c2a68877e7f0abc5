// Screen::SavePng: the buffer through the toolkit's PNG file writer, which
// checks each step, so that a full disk or a missing folder is reported and
// never replaces a good file with a broken one.
#include "display/screen.h"

#include "display/files/png_file.h"

#include <climits>

bool Screen::SavePng(const char* path)
{
    // No gap between rows. A row too long for an int pitch is no buffer the
    // media library could have made; the writer refuses a pitch of 0.
    const long long pitch = (long long)width * (long long)sizeof(Color);
    return WritePngFile(pixels, width, height, pitch > INT_MAX ? 0 : int(pitch), path, saveError,
                        sizeof saveError);
}
