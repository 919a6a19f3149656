#include "commands/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ostream>
#include <sstream>
#include <string_view>
#include <utility>

#include "scene/FileSystem.h"

namespace zq::cli {
namespace {

using Kind = Declared::Kind;

// The widest line --help writes before it wraps.
constexpr std::size_t kHelpWidth = 100;

std::optional<int64_t> WholeNumber(std::string_view s) {
    int64_t v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

// "--seed", "-x": a word that names an option. A word such as "-5,20,0" is a
// value (or an argument), as is "-" alone.
bool NamesOption(const std::string& word) {
    if (word.size() < 2 || word[0] != '-') return false;
    return word[1] == '-' || !(std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
}

}  // namespace

std::string WrapUsage(const std::string& text, std::size_t firstWidth, std::size_t indent) {
    std::vector<std::string> pieces;
    std::string piece;
    int depth = 0;
    for (const char c : text) {
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == ' ' && depth == 0) {
            pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces.push_back(piece);
    std::string out;
    std::size_t column = firstWidth;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && column + 1 + pieces[i].size() > kHelpWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (i > 0) {
            out += ' ';
            ++column;
        }
        out += pieces[i];
        column += pieces[i].size();
    }
    return out;
}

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
    struct Decl : Declared {
        // Value: false when the text is no value of this option; `takes`
        // says what it takes, after the option's name.
        std::function<bool(const std::string&)> read;
        std::string takes;
        bool* given = nullptr;
        std::string* positional = nullptr;
        std::vector<std::string>* rest = nullptr;
        // What the line gave: how often an option, its value's text,
        // whether an argument.
        int count = 0;
        std::string text;
        bool present = false;
    };
    using Pair = std::pair<std::string, std::string>;

    explicit Impl(CommandContext& c) : ctx(c) {}

    Decl& Add(Kind kind, const char* name, const char* help) {
        Decl d;
        d.kind = kind;
        d.name = name;
        d.help = help ? help : "";
        decls.push_back(std::move(d));
        return decls.back();
    }

    Decl* Find(const std::string& name) {
        for (Decl& d : decls)
            if (d.name == name) return &d;
        return nullptr;
    }
    const Decl* Find(const std::string& name) const { return const_cast<Impl*>(this)->Find(name); }

    bool Given(const std::string& name) const {
        const Decl* d = Find(name);
        return d && (d->count > 0 || d->present);
    }

    // The first mistake on the line, or empty when there is none.
    std::string Read() {
        for (Decl& d : decls) {
            d.count = 0;
            d.text.clear();
            d.present = false;
        }
        // Every word that is not an option or its value, in order.
        std::vector<std::string> words;
        const std::vector<std::string>& args = ctx.args;
        bool optionsEnded = false;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& word = args[i];
            if (!optionsEnded && word == "--") {
                optionsEnded = true;
                continue;
            }
            if (optionsEnded || !NamesOption(word)) {
                words.push_back(word);
                continue;
            }
            const std::size_t equals = word.find('=');
            const std::string name = word.substr(0, equals);
            Decl* d = Find(name);
            if (!d || (d->kind != Kind::Flag && d->kind != Kind::Value)) return "unknown option '" + name + "'";
            if (++d->count > 1) return name + " is given more than once";
            if (d->kind == Kind::Flag) {
                if (equals != std::string::npos) return name + " takes no value";
                continue;
            }
            if (equals != std::string::npos)
                d->text = word.substr(equals + 1);
            else if (i + 1 < args.size() && args[i + 1] != "--" && !NamesOption(args[i + 1]))
                d->text = args[++i];
            else
                return name + " needs a value";
        }
        std::size_t at = 0;
        for (Decl& d : decls) {
            if (d.kind == Kind::Positional || d.kind == Kind::Rest) {
                if (at >= words.size() && !Excused(d.name)) return "missing " + d.name;
            }
            if (d.kind == Kind::Positional || d.kind == Kind::Optional) {
                d.present = at < words.size();
                if (d.present) d.text = words[at++];
            } else if (d.kind == Kind::Rest) {
                d.present = at < words.size();
                at = words.size();
            }
        }
        if (at < words.size()) return "unexpected argument '" + words[at] + "'";
        for (const Decl& d : decls)
            if (d.kind == Kind::Value && d.count == 1 && !d.read(d.text))
                return d.name + " " + d.takes + " (got '" + d.text + "')";
        for (const auto& [a, b] : notBoth)
            if (Given(a) && Given(b)) return "give " + a + " or " + b + ", not both";
        for (const auto& [a, b] : eitherOf) {
            if (Given(a) && Given(b)) return "give " + a + " or " + b + ", not both";
            if (!Given(a) && !Given(b)) return "missing " + a;
        }
        for (const auto& [a, b] : needs)
            if (Given(a) && !Given(b)) return a + " needs " + b;
        // Every word is where it belongs: the outputs get them.
        at = 0;
        for (Decl& d : decls) {
            switch (d.kind) {
                case Kind::Positional:
                case Kind::Optional:
                    if (d.present) {
                        *d.positional = d.text;
                        ++at;
                    }
                    break;
                case Kind::Rest:
                    d.rest->assign(words.begin() + static_cast<std::ptrdiff_t>(at), words.end());
                    at = words.size();
                    break;
                case Kind::Flag:
                case Kind::Value:
                    break;
            }
            if (d.given) *d.given = d.count > 0 || (d.kind == Kind::Optional && d.present);
        }
        return {};
    }

    // A required argument one of a pair may stand in for (EitherOf).
    bool Excused(const std::string& name) const {
        return std::any_of(eitherOf.begin(), eitherOf.end(), [&](const Pair& p) { return p.first == name; });
    }

    // "--seed N", "IN", "OP..."
    static std::string Form(const Decl& d) {
        if (d.kind == Kind::Rest) return d.name + "...";
        return d.value.empty() ? d.name : d.name + " " + d.value;
    }

    std::string Usage() const {
        std::vector<std::string> parts, shown;
        const auto isShown = [&](const std::string& name) {
            return std::find(shown.begin(), shown.end(), name) != shown.end();
        };
        // The one option (or argument) `name` pairs with, when each of the
        // two is in this pair alone; one in several pairs stands by itself.
        const auto partner = [](const std::vector<Pair>& pairs, const std::string& name) -> std::string {
            const auto pairsOf = [&pairs](const std::string& n) {
                return std::count_if(pairs.begin(), pairs.end(),
                                     [&n](const Pair& p) { return p.first == n || p.second == n; });
            };
            if (pairsOf(name) != 1) return {};
            for (const auto& [a, b] : pairs) {
                if (a != name && b != name) continue;
                const std::string& other = a == name ? b : a;
                return pairsOf(other) == 1 ? other : std::string();
            }
            return {};
        };
        for (const Decl& d : decls) {
            if (isShown(d.name)) continue;
            shown.push_back(d.name);
            if (const std::string other = partner(eitherOf, d.name); !other.empty()) {
                parts.push_back(Form(d) + "|" + Form(*Find(other)));
                shown.push_back(other);
                continue;
            }
            if (const std::string other = partner(notBoth, d.name); !other.empty() && Find(other)) {
                parts.push_back("[" + Form(d) + " | " + Form(*Find(other)) + "]");
                shown.push_back(other);
                continue;
            }
            std::string text = Form(d);
            // What means nothing without it follows it, inside its brackets.
            for (const auto& [a, b] : needs)
                if (b == d.name && !isShown(a)) {
                    text += " [" + Form(*Find(a)) + "]";
                    shown.push_back(a);
                }
            const bool required = d.kind == Kind::Positional || d.kind == Kind::Rest;
            parts.push_back(required ? text : "[" + text + "]");
        }
        std::string usage;
        for (const std::string& p : parts) usage += (usage.empty() ? "" : " ") + p;
        return usage;
    }

    CommandContext& ctx;
    std::vector<Decl> decls;
    std::vector<Pair> notBoth, eitherOf, needs;
    std::string footer;
};

CommandShape Describe(const Command& command) {
    std::ostringstream out, err;
    CommandShape shape;
    CommandContext ctx{{}, out, err, &command};
    ctx.describe = &shape;
    if (command.run) command.run(ctx);
    return shape;
}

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

CommandLine& CommandLine::Text(const char* name, const char* value, std::string& out, const char* help, bool* given) {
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

CommandLine& CommandLine::Reads(std::vector<std::string> extensions) {
    impl_->decls.back().files = std::move(extensions);
    return *this;
}

CommandLine& CommandLine::Writes(std::vector<std::string> extensions) {
    impl_->decls.back().files = std::move(extensions);
    return *this;
}

const std::vector<std::string>& CommandLine::Files(const char* name) const {
    static const std::vector<std::string> none;
    const Impl::Decl* d = impl_->Find(name);
    return d ? d->files : none;
}

CommandLine& CommandLine::NotBoth(const char* a, const char* b) {
    impl_->notBoth.emplace_back(a, b);
    return *this;
}

CommandLine& CommandLine::EitherOf(const char* a, const char* b) {
    impl_->eitherOf.emplace_back(a, b);
    return *this;
}

CommandLine& CommandLine::Needs(const char* a, const char* b) {
    impl_->needs.emplace_back(a, b);
    return *this;
}

CommandLine& CommandLine::Footer(std::string text) {
    impl_->footer = std::move(text);
    return *this;
}

std::optional<int> CommandLine::Parse() {
    CommandContext& ctx = impl_->ctx;
    ctx.usage = Usage();
    if (ctx.describe) {
        ctx.describe->declared.assign(impl_->decls.begin(), impl_->decls.end());
        ctx.describe->usage = ctx.usage;
        return kExitOk;
    }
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
    return impl_->Read();
}

std::string CommandLine::Usage() const { return impl_->Usage(); }

std::string CommandLine::Help() const {
    const Command* cmd = impl_->ctx.command;
    std::string text;
    if (cmd) {
        // The usage line, then the files each argument and option names.
        const std::string head = std::string("usage: quarrex ") + cmd->name + " ";
        text = head + WrapUsage(Usage(), head.size(), head.size()) + "\n";
        const std::size_t indent = std::string("usage: ").size();
        for (const Impl::Decl& d : impl_->decls) {
            if (d.files.empty()) continue;
            std::string list = Impl::Form(d) + ":";
            for (const std::string& e : d.files) list += " " + e;
            text += std::string(indent, ' ') + WrapUsage(list, indent, indent + Impl::Form(d).size() + 2) + "\n";
        }
        text += std::string(cmd->summary) + "\n";
    }
    std::vector<std::pair<std::string, std::string>> arguments, options;
    for (const Impl::Decl& d : impl_->decls) {
        if (d.kind == Kind::Positional || d.kind == Kind::Rest)
            arguments.emplace_back(Impl::Form(d), d.help);
        else if (d.kind == Kind::Optional)
            arguments.emplace_back("[" + d.name + "]", d.help);
        else
            options.emplace_back(Impl::Form(d), d.help);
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
