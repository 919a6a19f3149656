#pragma once

// Qt's key codes onto the editor's key numbering (Shift 16, Ctrl 17, Page Up
// 33 ... F12 123), in one table.

#include <cstdint>
#include <string>

namespace zq {

// -1 for a key the editor has no code for.
int32_t EditorKeyCode(int qtKey);

// The name a menu or tool-tip shows for an editor key code ("Z", "F2",
// "Space"); empty for a code without one.
std::string KeyName(int32_t code);

}  // namespace zq
