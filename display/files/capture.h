// Frame capture: what BC_CAPTURE, BC_CAPTURE_FRAMES and BC_CAPTURE_GIF ask
// for, and the clip of Screen::StartGif. Internal: not installed.
#pragma once

class Screen;

// Called by Screen::Present once the frame is shown.
void CaptureFrame(const Screen& screen);
