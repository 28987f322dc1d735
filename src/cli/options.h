#pragma once
// The command line of derovar-cli: "--name value" options and positional
// arguments, checked against the options a subcommand declares, plus the
// options every rendering subcommand shares (the viewing geometry).

#include "core/stereo/geometry.h"

#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace derovar::cli {

// A mistake in the command line; reported with the usage hint, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    std::string name;        // without the leading "--"
    std::string value_name;  // shown in the help, e.g. "CM"; empty for a switch without a value
    std::string help;
};

struct ParsedArgs {
    std::map<std::string, std::string> values;
    std::vector<std::string> positional;
    bool help = false;

    [[nodiscard]] bool has(const std::string& name) const { return values.count(name) != 0; }
    [[nodiscard]] const std::string& value(const std::string& name) const { return values.at(name); }
};

// Every option takes one value, except switches (no value name), which read as
// "1" when given; "--help" (or "-h") may appear anywhere. An
// unknown or repeated option, or one without its value, is a UsageError.
ParsedArgs parse_args(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

void print_options(std::ostream& out, const std::vector<OptionSpec>& specs);

// Whole-text numbers; anything else throws Error with the standard
// "'%s' is not a valid integer value" / "... floating point value" text.
std::int64_t parse_integer(const std::string& text, std::int64_t low, std::int64_t high);
long double parse_real(const std::string& text);

// The viewing geometry: a profile (--users FILE, --user N) or the plain values
// (--eye, --screen, --vert, --persp), plus --ppcm, --size, --perspective-pens.
std::vector<OptionSpec> geometry_options();
// Needs --ppcm and either --users (profile --user, default 0) or --eye and
// --screen (--vert and --persp default to 0); --size defaults to 0x0 unless
// size_required. A missing file or profile throws Error naming the file.
ViewerInputs geometry_from(const ParsedArgs& args, bool size_required);

}  // namespace derovar::cli
