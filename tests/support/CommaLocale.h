#pragma once

// Switches the C library to a locale whose decimal separator is a comma, for
// tests that numbers in text files never follow the locale. When no such
// locale is installed, one is compiled into a private folder with localedef.

#include <clocale>
#include <cstdlib>
#include <string>

#include "Fixture.h"
#include "RunProcess.h"

namespace zq::fixture {

class CommaLocale {
public:
    CommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
        active_ = Try();
        if (!active_ && BuildPrivateLocale()) active_ = Try();
    }
    ~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when no comma locale could be made; the caller skips.
    bool Active() const { return active_; }

private:
    static bool Try() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
            if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') return true;
        }
        return false;
    }

    // Compiled once per process; later tests of the same run reuse it.
    static bool BuildPrivateLocale() {
        static const std::string dir = [] {
            const std::string d = TempDir("comma-locale");
            const ProcessResult made =
                RunProcess("/usr/bin/localedef", {"-i", "de_DE", "-f", "UTF-8", d + "/de_DE.UTF-8"});
            return made.exitCode == 0 ? d : std::string();
        }();
        if (dir.empty()) return false;
        ::setenv("LOCPATH", dir.c_str(), 1);
        return true;
    }

    std::string previous_;
    bool active_ = false;
};

}  // namespace zq::fixture
