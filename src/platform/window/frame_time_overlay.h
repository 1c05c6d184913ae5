// F3's frame times on screen: a graph of the last frames (a line at 16.7 ms) and the median and 99th
// percentile in milliseconds, half way up the window's left edge, drawn with a tiny built-in digit font so it
// needs no text renderer.
#pragma once

#include "platform/render/frame_times.h"
#include "platform/render/ui_draw_list.h"

namespace freeride {

void BuildFrameTimeOverlay(const FrameTimes& times, int drawCalls, int height, UiDrawList& out);

}  // namespace freeride
