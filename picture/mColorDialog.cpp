/*
 * Runs the platform's colour chooser for callers whose colour word has red and blue the other way
 * round.
 */
#include "picture/mColorDialog.h"

namespace zq {

int32_t ColourWordToRgb(int32_t word) {
    const uint32_t w = static_cast<uint32_t>(word);
    // 0x112233 becomes 0x332211; the top byte is dropped.
    return static_cast<int32_t>(((w & 0xFF) << 16) | (w & 0xFF00) | ((w >> 16) & 0xFF));
}

int32_t RgbToColourWord(int32_t rgb) { return ColourWordToRgb(rgb); }  // the swap is its own inverse

bool ChooseColour(Platform& platform, int32_t& colour, bool, bool, bool) {
    // A negative colour starts the chooser at black.
    int32_t rgb = colour < 0 ? 0 : ColourWordToRgb(colour);
    if (!platform.ChooseColour(rgb)) {
        colour = -1;
        return false;
    }
    colour = RgbToColourWord(rgb & 0xFFFFFF);
    return true;
}

}  // namespace zq
