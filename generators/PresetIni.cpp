/*
 * Builds, stores and searches a small key=value text held in one string. PresetIniStart clears the
 * string, so it has to come before the PresetIniAddValue calls; saving and loading then move the
 * whole text as bytes. Lookups scan the text afresh each time and return the first matching line.
 */
#include "generators/PresetIni.h"

#include <cctype>
#include <cstdint>
#include <vector>

#include "scene/FileSystem.h"

namespace zq {
namespace {

bool SameLetters(char a, char b) {
    // The casts matter because tolower is undefined for negative char values, which accented
    // letters can have.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

}  // namespace

void PresetIniStart(std::string& text, const std::string& comment) {
    text.clear();
    if (!comment.empty()) text = ";" + comment + "\r\n";
}

void PresetIniAddValue(std::string& text, const std::string& key, const std::string& value) {
    text += key + "=" + value + "\r\n";
}

bool PresetIniSave(const std::string& path, const std::string& text, std::string* error) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
    return WriteFileAtomic(path, bytes, error);
}

bool PresetIniLoad(const std::string& path, std::string& text) {
    if (!FileExists(path)) return false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

std::string PresetIniGetValue(const std::string& text, const std::string& key) {
    if (key.empty()) return {};
    // Lines end in CR LF; a file edited into LF-only lines reads the same.
    for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', nl + 1)) {
        const std::size_t start = nl + 1;
        // Keeps the index of the expected equals sign inside the text. Later lines start even
        // nearer the end, so the search can stop here.
        if (start + key.size() >= text.size()) break;
        // Testing the equals sign at its exact place rejects longer keys: looking for "Sand", the
        // line "SandHeight=3" has an H there.
        bool match = text[start + key.size()] == '=';
        for (std::size_t k = 0; match && k < key.size(); ++k) match = SameLetters(text[start + k], key[k]);
        if (!match) continue;
        const std::size_t from = start + key.size() + 1;
        std::size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        if (to > from && text[to - 1] == '\r') --to;
        std::size_t a = from, b = to;
        while (a < b && text[a] == ' ') ++a;
        while (b > a && text[b - 1] == ' ') --b;
        return text.substr(a, b - a);
    }
    return {};
}

}  // namespace zq
