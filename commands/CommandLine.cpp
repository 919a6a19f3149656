#include "commands/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <ostream>
#include <string_view>
#include <utility>

#include "scene/FileSystem.h"

namespace zq::cli {
namespace {

// What CLI11 stores for an option given without its value; no argument
// from a command line can hold this byte alone.
const std::string kNoValue = "\x1f";

enum class Kind { Positional, Optional, Rest, Flag, Value };

std::optional<int64_t> WholeNumber(std::string_view s) {
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string ShownWord(std::string_view word) {
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\')
            shown += "\\\\";
        else if (HasControlCharacters(std::string_view(&c, 1)))
            shown += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
        else
            shown += c;
    }
    return shown;
}

struct CommandLine::Impl {
    struct Decl {
        Kind kind;
        std::string name;
        std::string value;  // the value's name in help ("N")
        std::string help;
        // Value: false when the text is no value of this option; the text
        // that says what it takes, after the option's name.
        std::function<bool(const std::string&)> read;
        std::string takes;
        bool* given = nullptr;
        std::string* positional = nullptr;
        std::vector<std::string>* rest = nullptr;
        CLI::Option* option = nullptr;
    };

    explicit Impl(CommandContext& c) : ctx(c) {
        app.set_help_flag();
        app.allow_extras();
        // Every argument that is not an option, in order; Check() and Store()
        // hand them to the declared positionals.
        app.add_option("arguments", words);
    }

    Decl& Add(Kind kind, const char* name, const char* help) {
        decls.push_back(Decl{kind, name, {}, help ? help : "", {}, {}, nullptr, nullptr, nullptr, nullptr});
        Decl& d = decls.back();
        if (kind == Kind::Flag) {
            d.option = app.add_flag(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        } else if (kind == Kind::Value) {
            d.option = app.add_option(name)
                           ->expected(0, 1)
                           ->default_str(kNoValue)
                           ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        }
        return d;
    }

    const Decl* Find(const std::string& name) const {
        for (const Decl& d : decls)
            if (d.name == name) return &d;
        return nullptr;
    }

    // The first mistake on the line, or empty when there is none.
    std::string Check() const {
        for (const std::string& extra : app.remaining()) {
            if (extra == "--") continue;
            if (extra.size() > 1 && extra[0] == '-') {
                const std::string name = extra.substr(0, extra.find('='));
                return Find(name) ? name + " takes no value" : "unknown option '" + name + "'";
            }
            return "unexpected argument '" + extra + "'";
        }
        for (const Decl& d : decls) {
            if (!d.option) continue;
            if (d.option->count() > 1) return d.name + " is given more than once";
            if (d.option->count() == 0) continue;
            const std::string& v = d.option->results().front();
            if (d.kind == Kind::Flag && v != "true") return d.name + " takes no value";
            if (d.kind == Kind::Value && v == kNoValue) return d.name + " needs a value";
        }
        std::size_t at = 0;
        for (const Decl& d : decls) {
            if (d.kind == Kind::Positional) {
                if (at >= words.size()) return "missing " + d.name;
                ++at;
            } else if (d.kind == Kind::Optional) {
                if (at < words.size()) ++at;
            } else if (d.kind == Kind::Rest) {
                if (at >= words.size()) return "missing " + d.name;
                at = words.size();
            }
        }
        if (at < words.size()) return "unexpected argument '" + words[at] + "'";
        for (const Decl& d : decls)
            if (d.kind == Kind::Value && d.option->count() == 1) {
                const std::string& v = d.option->results().front();
                if (!d.read(v)) return d.name + " " + d.takes + " (got '" + v + "')";
            }
        for (const auto& [a, b] : exclusive) {
            const Decl* da = Find(a);
            const Decl* db = Find(b);
            if (da && db && da->option->count() && db->option->count()) return "give " + a + " or " + b + ", not both";
        }
        return {};
    }

    void Store() {
        std::size_t at = 0;
        for (Decl& d : decls) {
            switch (d.kind) {
                case Kind::Positional: *d.positional = words[at++]; break;
                case Kind::Optional:
                    if (d.given) *d.given = at < words.size();
                    if (at < words.size()) *d.positional = words[at++];
                    break;
                case Kind::Rest:
                    d.rest->assign(words.begin() + static_cast<std::ptrdiff_t>(at), words.end());
                    at = words.size();
                    break;
                case Kind::Flag:
                case Kind::Value:
                    if (d.given) *d.given = d.option->count() > 0;
                    break;
            }
        }
    }

    CommandContext& ctx;
    CLI::App app;
    std::vector<std::string> words;
    std::vector<Decl> decls;
    std::vector<std::pair<std::string, std::string>> exclusive;
    std::string footer;
};

CommandLine::CommandLine(CommandContext& ctx) : impl_(std::make_unique<Impl>(ctx)) {}
CommandLine::~CommandLine() = default;

CommandLine& CommandLine::Positional(const char* name, std::string& out, const char* help) {
    impl_->Add(Kind::Positional, name, help).positional = &out;
    return *this;
}

CommandLine& CommandLine::Optional(const char* name, std::string& out, const char* help, bool* given) {
    Impl::Decl& d = impl_->Add(Kind::Optional, name, help);
    d.positional = &out;
    d.given = given;
    return *this;
}

CommandLine& CommandLine::Rest(const char* name, std::vector<std::string>& out, const char* help) {
    impl_->Add(Kind::Rest, name, help).rest = &out;
    return *this;
}

CommandLine& CommandLine::Flag(const char* name, bool& given, const char* help) {
    impl_->Add(Kind::Flag, name, help).given = &given;
    return *this;
}

CommandLine& CommandLine::Text(const char* name, const char* value, std::string& out, const char* help,
                               bool* given) {
    return Value(
        name, value, "",
        [&out](const std::string& v) {
            out = v;
            return true;
        },
        help, given);
}

CommandLine& CommandLine::Whole(const char* name, const char* value, int64_t lo, int64_t hi, int64_t& out,
                                const char* help, bool* given) {
    Value(
        name, value, "",
        [&out, lo, hi](const std::string& v) {
            const auto n = WholeNumber(v);
            if (!n || *n < lo || *n > hi) return false;
            out = *n;
            return true;
        },
        help, given);
    impl_->decls.back().takes = "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return *this;
}

CommandLine& CommandLine::Value(const char* name, const char* value, const char* takes,
                                std::function<bool(const std::string&)> read, const char* help, bool* given) {
    Impl::Decl& d = impl_->Add(Kind::Value, name, help);
    d.value = value;
    d.takes = takes;
    d.read = std::move(read);
    d.given = given;
    return *this;
}

CommandLine& CommandLine::NotBoth(const char* a, const char* b) {
    impl_->exclusive.emplace_back(a, b);
    return *this;
}

CommandLine& CommandLine::Footer(std::string text) {
    impl_->footer = std::move(text);
    return *this;
}

std::optional<int> CommandLine::Parse() {
    CommandContext& ctx = impl_->ctx;
    for (const std::string& a : ctx.args) {
        if (a == "--") break;
        if (a == "--help" || a == "-h") {
            ctx.out << Help();
            return kExitOk;
        }
    }
    const std::string problem = ParseWords();
    if (!problem.empty()) return UsageError(ctx, problem);
    return std::nullopt;
}

std::string CommandLine::ParseWords() {
    // Before any word is looked at: the system would open a name only up to
    // its first NUL, so every check made on the whole word would judge
    // another name than the one used.
    for (const std::string& word : impl_->ctx.args)
        if (HasControlCharacters(word)) return "'" + ShownWord(word) + "' holds a control character";
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(impl_->ctx.args.rbegin(), impl_->ctx.args.rend());
    std::string problem;
    try {
        impl_->app.parse(reversed);
        problem = impl_->Check();
    } catch (const CLI::ParseError& e) {
        problem = e.what();
    }
    if (problem.empty()) impl_->Store();
    return problem;
}

std::string CommandLine::Help() const {
    const Command* cmd = impl_->ctx.command;
    std::string text;
    if (cmd) text = std::string("usage: quarrex ") + cmd->name + " " + cmd->usage + "\n" + cmd->summary + "\n";
    std::vector<std::pair<std::string, std::string>> arguments, options;
    for (const Impl::Decl& d : impl_->decls) {
        if (d.kind == Kind::Positional || d.kind == Kind::Rest)
            arguments.emplace_back(d.kind == Kind::Rest ? d.name + "..." : d.name, d.help);
        else if (d.kind == Kind::Optional)
            arguments.emplace_back("[" + d.name + "]", d.help);
        else
            options.emplace_back(d.value.empty() ? d.name : d.name + " " + d.value, d.help);
    }
    options.emplace_back("--help", "print this help");
    std::size_t width = 0;
    for (const auto* list : {&arguments, &options})
        for (const auto& [head, help] : *list) width = std::max(width, head.size());
    auto section = [&](const char* title, const std::vector<std::pair<std::string, std::string>>& list) {
        if (list.empty()) return;
        text += std::string("\n") + title + ":\n";
        for (const auto& [head, help] : list) {
            std::string line = "  " + head;
            line.resize(width + 4, ' ');
            text += line + help + "\n";
        }
    };
    section("Arguments", arguments);
    section("Options", options);
    if (!impl_->footer.empty()) text += "\n" + impl_->footer;
    return text;
}

}  // namespace zq::cli
