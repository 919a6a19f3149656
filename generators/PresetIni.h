#pragma once

// The settings-text format for the custom texture presets (.zyqcp): a
// comment line, key=value lines, CR LF line ends. A small stand-alone copy of
// the settings file's text routines, with the same rules, until both share
// one module.

#include <string>

namespace zq {

// text = ";" + comment + CR LF (empty text for an empty comment).
void PresetIniStart(std::string& text, const std::string& comment);

// Appends key + "=" + value + CR LF.
void PresetIniAddValue(std::string& text, const std::string& key, const std::string& value);

// Writes text followed by CR LF, atomically. False (and `error`) on failure.
bool PresetIniSave(const std::string& path, const std::string& text, std::string* error = nullptr);

// Reads the whole file; false when it does not exist or cannot be read.
bool PresetIniLoad(const std::string& path, std::string& text);

// The value of the first line starting with key + "=" after a line break,
// key compared without regard to case, trimmed of spaces; empty when absent.
// A key on the very first line is never found (that line is the comment).
std::string PresetIniGetValue(const std::string& text, const std::string& key);

}  // namespace zq
