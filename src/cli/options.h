#pragma once
// The command line of derovar-cli: positional arguments and options, checked
// against the ones a subcommand declares, plus the options every rendering
// subcommand shares (the viewing geometry). Every mistake is a UsageError whose
// text names the argument or option and what it accepts.
//
// A subcommand declares every option in its table (shared groups such as
// geometry_options() and output_option() included) and reads each value through
// one of ParsedArgs' readers (integer, real, integers, integer_pair) or, for a
// name out of a set, through chosen(); options that contradict each other are
// refused with refuse_together(). Nothing is parsed by hand, so every message
// has the same form.

#include "core/stereo/geometry.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace derovar::cli {

// A mistake in the command line; reported in one line, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ArgumentSpec {
    std::string name;  // as shown in the usage line, e.g. "SCENE.obj_i"
    std::string help;
    // May be left out, together with every argument after it; the command then
    // tells what the shorter command line means. Shown as "[NAME]".
    bool optional = false;
};

struct OptionSpec {
    std::string name;        // without the leading "--"
    std::string value_name;  // shown in the help, e.g. "CM"; empty for a switch without a value
    std::string help;
    char short_name = 0;  // "-o" for 'o'; 0 for none
    bool required = false;
    // With `required`: the option that may stand in for this one (the profile
    // file for the plain eye and screen values); empty when nothing can.
    std::string unless{};

    // "--name VALUE", or "-o VALUE" where there is a short name.
    [[nodiscard]] std::string shortest_form() const;
};

struct ParsedArgs {
    struct Given {
        std::string text;        // "1" for a switch
        std::string value_name;  // from the option's declaration, for messages
    };
    std::map<std::string, Given> options;  // by long name
    std::vector<std::string> positional;
    bool help = false;

    [[nodiscard]] bool has(const std::string& name) const { return options.count(name) != 0; }
    [[nodiscard]] const std::string& value(const std::string& name) const { return options.at(name).text; }

    // The value of a given option read as a number; anything else is a
    // UsageError such as "--vert wants CM (an integer from -2147483648 to
    // 2147483647), got '1.5'".
    [[nodiscard]] std::int64_t integer(const std::string& name, std::int64_t low, std::int64_t high) const;
    [[nodiscard]] long double real(const std::string& name) const;
    // `count` integers joined by `separator`, each within [low, high]: "1,2,3" for
    // three; anything else is a UsageError such as "--offset wants X,Y,Z (three
    // integers from -65535 to 65535), got '1,2'".
    [[nodiscard]] std::vector<std::int64_t> integers(const std::string& name, char separator, std::size_t count,
                                                     std::int64_t low, std::int64_t high) const;
    // The same for two: "345x283", "3,-2".
    [[nodiscard]] std::pair<std::int64_t, std::int64_t> integer_pair(const std::string& name, char separator,
                                                                     std::int64_t low, std::int64_t high) const {
        const std::vector<std::int64_t> v = integers(name, separator, 2, low, high);
        return {v[0], v[1]};
    }
    // The index in `choices` of the given option's value, spelt exactly; anything
    // else is a UsageError such as "--layout wants LAYOUT (anaglyph, sbs or
    // cross), got 'x'".
    [[nodiscard]] std::size_t choice(const std::string& name, const std::vector<std::string_view>& choices) const;
};

// The names of `table`'s entries (each has a `name`) as a help text or a message
// lists them: "colour, grey, half-colour or dubois".
std::string listed(const std::vector<std::string_view>& names);
template <class Table>
std::vector<std::string_view> names_of(const Table& table) {
    std::vector<std::string_view> names;
    for (const auto& entry : table) names.push_back(entry.name);
    return names;
}

// The entry of `table` whose name the value of option `name` spells, or nullptr
// when the option is not given; any other value is a UsageError that lists the
// names. Every option that names one of a set of things (glasses, methods,
// layouts, backgrounds) is read so.
template <class Table>
const auto* chosen(const ParsedArgs& args, const std::string& name, const Table& table) {
    const auto* entry = &*std::begin(table);
    if (!args.has(name)) return decltype(entry){nullptr};
    return entry + args.choice(name, names_of(table));
}

// A UsageError when both options are given: "--eye cannot be combined with
// --users", followed by " (reason)" where a reason is given.
void refuse_together(const ParsedArgs& args, const std::string& option, const std::string& other,
                     const std::string& reason = {});

// The option --output (-o) of a command that writes one file: its value name and
// help, and whether it is required.
OptionSpec output_option(std::string value_name, std::string help, bool required = true);

// Reads `args` (those after the subcommand's name). "--help" or "-h" anywhere
// before a "--" only sets `help`, and nothing else is checked. Otherwise every
// option takes one value (the next argument, whatever it looks like), except
// switches, which read as "1"; after "--" everything is positional. An unknown,
// repeated or valueless option, a wrong number of positional arguments (more than
// declared, or fewer than those not optional) or a missing required option is a
// UsageError.
ParsedArgs parse_args(const std::vector<std::string>& args, const std::vector<ArgumentSpec>& arguments,
                      const std::vector<OptionSpec>& options);

// The usage line after "derovar-cli NAME": the arguments, then the required
// options, those that may stand in for each other as "(--eye CM --screen CM |
// --users FILE)", and "[options]" for the rest.
std::string synopsis(const std::vector<ArgumentSpec>& arguments, const std::vector<OptionSpec>& options);
// The "Arguments:" and "Options:" sections of a help text, "--help" included;
// each required option is marked "(required)" or "(required unless --OTHER)".
void print_arguments_and_options(std::ostream& out, const std::vector<ArgumentSpec>& arguments,
                                 const std::vector<OptionSpec>& options);

// A whole decimal integer, optionally signed ("-12", "+7"), within [low, high];
// no spaces, no other bases. nullopt for anything else.
std::optional<std::int64_t> parse_decimal_in_range(std::string_view text, std::int64_t low, std::int64_t high);
// A whole real number as C's strtold reads it in the "C" locale ("0.5", "-1e3",
// "inf"), without leading spaces; nullopt for anything else, or out of range.
std::optional<long double> parse_c_real(const std::string& text);
// Exactly `count` parse_decimal_in_range numbers, each followed by one
// `separator` but the last.
std::optional<std::vector<std::int64_t>> parse_decimal_list(std::string_view text, char separator, std::size_t count,
                                                            std::int64_t low, std::int64_t high);

// The viewing geometry: a profile (--users FILE, --user N) or the plain values
// (--eye, --screen, --vert, --persp), plus --ppcm, --size, --perspective-pens.
// --ppcm is required, --eye and --screen unless --users; --size when size_required.
std::vector<OptionSpec> geometry_options(bool size_required);
// The geometry from options parsed against geometry_options(): --vert and
// --persp default to 0, --user to 0, --size to 0x0. Plain values combined with
// --users are a UsageError; an unreadable profile file or a missing profile
// throws Error naming the file.
ViewerInputs geometry_from(const ParsedArgs& args);

}  // namespace derovar::cli
