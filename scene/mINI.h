#pragma once

// The settings text: a comment line, "[Section]" lines and key=value lines,
// CR LF line ends. The reader ignores sections (a key is found anywhere), so
// every key name is unique across the file. Numbers are written and read
// with "." whatever the locale.

#include <cstdint>
#include <string>
#include <string_view>

#include "scene/Status.h"

namespace zq {

// True with the whole file in `text` when it exists and can be read;
// otherwise false, with `error` (when given) saying why.
Status IniLoad(const std::string& path, std::string& text);

// Writes `text` + CR LF, atomically (the old file stays intact on failure).
// False, with `error` naming the reason, when the file cannot be written.
Status IniSave(const std::string& path, const std::string& text);

// The value after CR LF + key + "=" (key compared without regard to case) up
// to the next CR LF, trimmed of spaces; empty when the key is absent. A key
// on the first line is never found: that line is the comment. LF-only line
// ends (a file edited by hand) read the same.
std::string IniGetValue(const std::string& text, const std::string& key);
bool IniHasKey(const std::string& text, const std::string& key);

// text = ";" + comment + CR LF, or empty when the comment is empty.
void IniStart(std::string& text, const std::string& comment);
// Appends CR LF + "[" + name + "]" + CR LF.
void IniAddSection(std::string& text, const std::string& name);
// Appends key + "=" + value + CR LF.
void IniAddValue(std::string& text, const std::string& key, const std::string& value);
void IniAddValue(std::string& text, const std::string& key, const char* value);
void IniAddValue(std::string& text, const std::string& key, bool value);  // True / False
void IniAddValue(std::string& text, const std::string& key, int32_t value);
void IniAddValue(std::string& text, const std::string& key, double value);  // IniFormatNumber

// "########0.#####": at least one integer digit, at most five decimals, no
// grouping, "." always, and a whole number keeps its point ("1.").
std::string IniFormatNumber(double value);

// The leading decimal number of a text ("." as the point); 0 when none.
double IniNumber(std::string_view text);

// The leading number taken to the nearest whole number (ties to even).
int32_t IniWholeNumber(std::string_view text);

// True/False (any case) or a number (true when not zero). False when the text
// is neither, leaving `value` as it was.
bool IniParseBoolean(std::string_view text, bool& value);

}  // namespace zq
