#pragma once

// Whole-file reads and crash-safe whole-file writes.

#include <cstdint>
#include <string>
#include <vector>

namespace zq {

bool FileExists(const std::string& path);

// Reads the whole file; false (and `error` set) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string* error = nullptr);

// Writes to a temporary file in the target's folder, flushes it to disk and
// renames it over the target. On any failure the target is left as it was,
// the temporary file is removed and `error` says why.
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& data, std::string* error = nullptr);

// True when the last characters of `path`, lower-cased, are `extension` (".zytrack").
bool HasExtension(const std::string& path, const std::string& extension);

}  // namespace zq
