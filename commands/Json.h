#pragma once

// A small JSON writer for the command-line tool's output. Floats print as the
// shortest text that reads back as the same 32-bit value; texts from track
// files (ANSI, Windows-1252) are turned into UTF-8.

#include <cstdint>
#include <string>

namespace zq::cli {

// Shortest round-trip text of a single ("0.1", "-3", "1e+30"); "nan", "inf"
// and "-inf" for values that are not finite.
std::string FormatSingle(float value);

// A JSON number for a single, or null when it is not finite.
std::string JsonSingle(float value);

// A JSON string literal of Windows-1252 bytes.
std::string JsonText(const std::string& ansi);

class JsonObject {
public:
    JsonObject& Raw(const std::string& key, const std::string& json);
    JsonObject& Int(const std::string& key, int64_t value) { return Raw(key, std::to_string(value)); }
    JsonObject& Bool(const std::string& key, bool value) { return Raw(key, value ? "true" : "false"); }
    JsonObject& Single(const std::string& key, float value) { return Raw(key, JsonSingle(value)); }
    JsonObject& Text(const std::string& key, const std::string& ansi) { return Raw(key, JsonText(ansi)); }
    std::string str() const { return "{" + body_ + "}"; }

private:
    std::string body_;
};

}  // namespace zq::cli
