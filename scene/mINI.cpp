#include "scene/mINI.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "scene/FileSystem.h"
#include "scene/SceneModel.h"

namespace zq {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Folds just the ASCII letters, so other bytes must match exactly and the locale plays no part.
char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// Position just after a line break + key + "=", or npos. Lines end in CR LF;
// a file edited into LF-only lines reads the same.
std::size_t FindValueStart(const std::string& text, const std::string& key) {
    if (key.empty()) return std::string::npos;
    // A key is found only after a line break, so the first line of the text never matches. Text
    // from IniStart and IniAddSection meets this, as a section begins and ends with a line end.
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', nl + 1)) {
        const std::size_t start = nl + 1;
        // The bounds test must come before the index. The '=' has to follow the key directly, so
        // "key =" does not match, nor does a longer key that merely begins the same.
        if (start + key.size() >= text.size() || text[start + key.size()] != '=') continue;
        if (EqualsNoCase(std::string_view(text).substr(start, key.size()), key)) return start + key.size() + 1;
    }
    return std::string::npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

Status IniLoad(const std::string& path, std::string& text) {
    text.clear();
    if (!FileExists(path)) return Status::FileFailure("the file does not exist", path);
    std::vector<uint8_t> bytes;
    if (Status read = ReadWholeFile(path, bytes); !read) return read;
    text.assign(bytes.begin(), bytes.end());
    return {};
}

Status IniSave(const std::string& path, const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.insert(bytes.end(), kLineEnd.begin(), kLineEnd.end());
    return WriteFileAtomic(path, bytes);
}

std::string IniGetValue(const std::string& text, const std::string& key) {
    const std::size_t start = FindValueStart(text, key);
    // A missing key and an empty value both give an empty string; IniHasKey tells them apart.
    if (start == std::string::npos) return {};
    std::size_t end = text.find('\n', start);
    // The last line may lack a line break.
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    std::size_t first = start;
    while (first < end && text[first] == ' ') ++first;
    std::size_t last = end;
    while (last > first && text[last - 1] == ' ') --last;
    return text.substr(first, last - first);
}

bool IniHasKey(const std::string& text, const std::string& key) {
    return FindValueStart(text, key) != std::string::npos;
}

void IniStart(std::string& text, const std::string& comment) {
    text.clear();
    if (!comment.empty()) text = ";" + comment + std::string(kLineEnd);
}

void IniAddSection(std::string& text, const std::string& name) {
    text += kLineEnd;
    text += "[" + name + "]";
    text += kLineEnd;
}

void IniAddValue(std::string& text, const std::string& key, const std::string& value) {
    text += key + "=" + value;
    text += kLineEnd;
}

// Without this overload a string literal would pick the bool version, since pointer to bool is a
// standard conversion and beats the one to std::string. The pointer must not be null.
void IniAddValue(std::string& text, const std::string& key, const char* value) {
    IniAddValue(text, key, std::string(value));
}

void IniAddValue(std::string& text, const std::string& key, bool value) {
    IniAddValue(text, key, std::string(value ? "True" : "False"));
}

void IniAddValue(std::string& text, const std::string& key, int32_t value) {
    IniAddValue(text, key, std::to_string(value));
}

void IniAddValue(std::string& text, const std::string& key, double value) {
    IniAddValue(text, key, IniFormatNumber(value));
}

std::string IniFormatNumber(double value) {
    if (!std::isfinite(value)) value = 0.0;  // a number the reader could not read back
    // The longest fixed form of a double has a sign, 309 digits, a point and 5 decimals, 316
    // characters, so the conversion cannot run out of room.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5);
    // Trimming stops at the point, which stays: 1.5 goes from "1.50000" to "1.5" and 100 from
    // "100.00000" to "100.", with its own zeros kept.
    std::string out(buffer, result.ptr);
    while (!out.empty() && out.back() == '0') out.pop_back();
    // "-0." for a tiny negative value reads back the same as "0.", which is
    // what the writer means.
    if (out == "-0.") out = "0.";
    return out;
}

// Reads the longest number at the start of the text and ignores the rest: "12.5 m" gives 12.5, and
// text without digits 0.
double IniNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    // The sign is taken off here because from_chars does not accept a leading '+'.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    bool digits = i > start;
    if (i < text.size() && text[i] == '.') {
        ++i;
        const std::size_t fraction = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        digits = digits || i > fraction;
    }
    if (!digits) return 0.0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        // The exponent counts only with a digit in it, so "3e+" reads as 3.
        if (e < text.size() && IsDigit(text[e])) {
            while (e < text.size() && IsDigit(text[e])) ++e;
            i = e;
        }
    }
    std::string number(text.substr(start, i - start));
    if (number.front() == '.') number.insert(number.begin(), '0');
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // An exponent beyond the range of a double reads as no number.
    if (result.ec != std::errc()) value = 0.0;
    return negative ? -value : value;
}

// Goes through IniNumber, so text after the number is ignored here too.
int32_t IniWholeNumber(std::string_view text) { return RoundHalfEven(IniNumber(text)); }

// Spaces are not trimmed, and value is left alone when the result is false.
bool IniParseBoolean(std::string_view text, bool& value) {
    if (EqualsNoCase(text, "true")) {
        value = true;
        return true;
    }
    if (EqualsNoCase(text, "false")) {
        value = false;
        return true;
    }
    // A number counts when it is the whole text.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t start = i;
    bool point = false;
    while (i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !point))) {
        point = point || text[i] == '.';
        ++i;
    }
    // Refuses trailing characters, a bare sign and a lone point. "1e5" fails as well, because the
    // scan stops at the 'e', while "5." and "-1" pass and count as true.
    if (i != text.size() || i == start || (i == start + 1 && point)) return false;
    value = IniNumber(text) != 0.0;
    return true;
}

}  // namespace zq
