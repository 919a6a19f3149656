#pragma once

// Qt's key codes onto the editor's key numbering (Shift 16, Ctrl 17, Page Up
// 33 ... F12 123), in one table.

#include <cstdint>

namespace zq {

// -1 for a key the editor has no code for.
int32_t EditorKeyCode(int qtKey);

}  // namespace zq
