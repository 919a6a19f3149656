#pragma once

// The one option parser of every quarrex command. A command declares its
// arguments and options, then calls Parse() before anything else:
//
//     std::string in, out;
//     int64_t seed = 0;
//     bool seedGiven = false, noWater = false;
//     CommandLine line(ctx);
//     line.Positional("IN", in, "a .zytrack or .zytera file")
//         .Reads({".zytrack", ".zytera"})
//         .Positional("OUT", out, "the file to write")
//         .Whole("--seed", "N", 0, UINT32_MAX, seed, "the random seed", &seedGiven)
//         .Flag("--no-water", noWater, "leave the water off");
//     if (const auto done = line.Parse()) return *done;
//
// The declaration is the command's only description: its usage line (in
// --help, in `quarrex --help` and in every usage mistake), the files each
// argument takes, and its help all come from it.
//
// Parse() answers --help (exit 0) and refuses every mistake with one line
// "quarrex NAME: PROBLEM (usage: quarrex NAME USAGE)" and kExitUsage: a word
// holding a control character (before anything else: such a word is no name
// and no value), an unknown option, an option given twice, a missing or
// malformed value, a value out of range, a missing or extra argument, two
// options that contradict, an option without the one it needs. Options may
// come anywhere, their value after them or after "="; "--" ends them. Option
// values are read in the order the options were declared.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/Commands.h"

namespace zq::cli {

// A word as a message shows it: control bytes as \xNN (and "\" as "\\"), so
// a word refused for holding them reads as what it was.
std::string ShownWord(std::string_view word);

// One declared argument or option, as a command describes itself.
struct Declared {
    enum class Kind { Positional, Optional, Rest, Flag, Value };
    Kind kind = Kind::Positional;
    std::string name;   // "IN", "--seed"
    std::string value;  // an option's value in help: "N"
    std::string help;
    std::vector<std::string> files;  // the extensions of the files it names (Reads, Writes); empty: any
};

// What a command declares: every argument and option in order, and its
// usage line built from them ("IN OUT [--seed N] [--count N | --per-kind A,B,C]").
struct CommandShape {
    std::vector<Declared> declared;
    std::string usage;
};

// A usage line broken at its blanks outside brackets so that no line of
// --help is wider than 100 columns: the first line starts at `column`, the
// others with `indent` blanks.
std::string WrapUsage(const std::string& usage, std::size_t column, std::size_t indent);

// Runs the command only as far as its declaration (CommandContext::describe)
// and returns it; nothing is read or written.
CommandShape Describe(const Command& command);

class CommandLine {
public:
    explicit CommandLine(CommandContext& ctx);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // The next argument that is not an option, required.
    CommandLine& Positional(const char* name, std::string& out, const char* help);
    // The next argument that is not an option, when there is one; `given`
    // says whether it was.
    CommandLine& Optional(const char* name, std::string& out, const char* help, bool* given = nullptr);
    // Every further argument, at least one.
    CommandLine& Rest(const char* name, std::vector<std::string>& out, const char* help);

    // An option without a value; `given` becomes true when it is there.
    CommandLine& Flag(const char* name, bool& given, const char* help);
    // An option with a value taken as it stands (it may be empty).
    CommandLine& Text(const char* name, const char* value, std::string& out, const char* help, bool* given = nullptr);
    // An option with a whole number from lo to hi:
    // "NAME must be a whole number from LO to HI (got 'TEXT')".
    CommandLine& Whole(const char* name, const char* value, int64_t lo, int64_t hi, int64_t& out, const char* help,
                       bool* given = nullptr);
    // An option whose value `read` takes (false when it cannot):
    // "NAME TAKES (got 'TEXT')", e.g. TAKES = "takes low, normal or high".
    CommandLine& Value(const char* name, const char* value, const char* takes,
                       std::function<bool(const std::string&)> read, const char* help, bool* given = nullptr);

    // The files the argument or option declared last names, by their
    // extensions: files it reads, or files it writes. They are shown in the
    // usage; the command checks its files with the same list
    // (CheckInputFile, CheckOutputFile), which Files() gives back.
    CommandLine& Reads(std::vector<std::string> extensions);
    CommandLine& Writes(std::vector<std::string> extensions);
    const std::vector<std::string>& Files(const char* name) const;

    // The two contradict: "give A or B, not both". Either may be an
    // argument declared with Optional().
    CommandLine& NotBoth(const char* a, const char* b);
    // One of the two is needed, and not both: "missing A" when neither is given.
    CommandLine& EitherOf(const char* a, const char* b);
    // Option `a` means nothing without `b`: "A needs B".
    CommandLine& Needs(const char* a, const char* b);

    // Text printed after the options by --help (a list of operations, say).
    CommandLine& Footer(std::string text);

    // An exit code when the command is done (help shown, a usage mistake
    // reported, or only its declaration asked for); nothing when it should
    // go on.
    std::optional<int> Parse();

    // Reads the arguments as Parse() does, for words that come from a file
    // rather than the command line: no --help, and the mistake is returned
    // (empty when there is none) instead of reported.
    std::string ParseWords();

    // The usage line's arguments and options: "FILE [--samples N]".
    std::string Usage() const;
    // The help of the command as --help prints it.
    std::string Help() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zq::cli
