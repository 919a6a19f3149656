#pragma once

// The colour chooser as the options, custom texture and 3DS export dialogs
// call it: colours in the colour word with red in the lowest byte
// (0x00BBGGRR), -1 written back when the user cancels.

#include <cstdint>

#include "platform/platform.h"

namespace zq {

// Converts between the colour word and the platform's 0xRRGGBB.
int32_t ColourWordToRgb(int32_t word);
int32_t RgbToColourWord(int32_t rgb);

// True with `colour` set to the choice; false with `colour` = -1 when
// cancelled. The dialog always offers every colour with its custom part
// available: the platform's chooser has no solid-only or fixed layouts.
bool ChooseColour(Platform& platform, int32_t& colour, bool anyColour = true, bool fullOpen = false,
                  bool preventFullOpen = false);

}  // namespace zq
