/*
 * Turns a stored file name, perhaps with backslashes and other letter case, into a path under the
 * application folder on a case-sensitive disk. ResolveAppFile walks down one name part at a time,
 * taking a part as written if it exists and else the first directory entry that differs only in
 * case. It returns a path even when nothing matches.
 */
#include "render/AppPath.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zq {
namespace {

std::string Slashes(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string ResolveAppFile(const std::string& appFolder, const std::string& storedName) {
    namespace fs = std::filesystem;
    std::string folder = Slashes(appFolder);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    fs::path current = folder.empty() ? fs::path(".") : fs::path(folder);

    std::vector<std::string> parts;
    std::string name = Slashes(storedName);
    for (std::size_t start = 0; start <= name.size();) {
        // The last part has no slash after it; find then gives npos, cut down to the name's
        // length.
        const std::size_t end = std::min(name.find('/', start), name.size());
        std::string part = name.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }

    bool searching = true;
    std::error_code ec;
    for (const std::string& part : parts) {
        fs::path next = current / part;
        if (searching && !fs::exists(next, ec)) {
            bool found = false;
            if (fs::is_directory(current, ec)) {
                for (const fs::directory_entry& e : fs::directory_iterator(current, ec)) {
                    if (SameIgnoringCase(e.path().filename().string(), part)) {
                        next = e.path();
                        found = true;
                        break;
                    }
                }
            }
            // After a part that matches nothing, the rest are appended as written without looking
            // on disk.
            searching = found;
        }
        current = next;
    }
    std::string out = current.string();
    // The split dropped a trailing slash, so it is put back here.
    if (name.empty() || name.back() == '/') out += '/';
    return out;
}

}  // namespace zq
