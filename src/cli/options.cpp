#include "cli/options.h"

#include "core/base/errors.h"
#include "core/files/profile_file.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <iomanip>

namespace derovar::cli {

ParsedArgs parse_args(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
    ParsedArgs parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            parsed.help = true;
            continue;
        }
        if (a.rfind("--", 0) != 0 || a.size() == 2) {
            if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a);
            parsed.positional.push_back(a);
            continue;
        }
        const std::string name = a.substr(2);
        const OptionSpec* option = nullptr;
        for (const OptionSpec& s : specs)
            if (s.name == name) option = &s;
        if (option == nullptr) throw UsageError("unknown option " + a);
        std::string value = "1";  // a switch, when the option names no value
        if (!option->value_name.empty()) {
            if (i + 1 >= args.size()) throw UsageError("option " + a + " needs a value");
            value = args[++i];
        }
        if (!parsed.values.emplace(name, value).second) throw UsageError("option " + a + " given twice");
    }
    return parsed;
}

void print_options(std::ostream& out, const std::vector<OptionSpec>& specs) {
    for (const OptionSpec& s : specs) {
        const std::string left = "--" + s.name + " " + s.value_name;
        out << "  " << std::left << std::setw(22) << left << " " << s.help << "\n";
    }
    out << "  " << std::left << std::setw(22) << "--help" << " " << "this text\n";
}

std::int64_t parse_integer(const std::string& text, std::int64_t low, std::int64_t high) {
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || v < low || v > high)
        throw Error(errors::not_valid_integer(text));
    return v;
}

long double parse_real(const std::string& text) {
    // strtold follows the C locale, which nothing in this program changes.
    errno = 0;
    char* end = nullptr;
    const long double v = std::strtold(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || std::isspace(static_cast<unsigned char>(text[0])))
        throw Error(errors::not_valid_float(text));
    return v;
}

std::vector<OptionSpec> geometry_options() {
    return {
        {"users", "FILE", "take eyes, screen, offset and factor from this profile file (users.set)"},
        {"user", "N", "index of the profile in --users (default 0)"},
        {"eye", "CM", "distance between the eyes"},
        {"screen", "CM", "distance from the eyes to the screen"},
        {"vert", "CM", "vertical offset of the eyes (default 0)"},
        {"persp", "F", "perspective factor, 0 = none (default 0)"},
        {"perspective-pens", "0|1", "thin the pens of distant figures by the factor (default 0)"},
        {"ppcm", "N", "screen pixels per centimetre"},
        {"size", "WxH", "size of the anaglyph view in pixels"},
    };
}

ViewerInputs geometry_from(const ParsedArgs& args, bool size_required) {
    const bool from_profile = args.has("users");
    if (from_profile) {
        for (const char* own : {"eye", "screen", "vert", "persp"})
            if (args.has(own)) throw UsageError(std::string("--") + own + " cannot be combined with --users");
    } else {
        if (args.has("user")) throw UsageError("--user needs --users");
        for (const char* needed : {"eye", "screen"})
            if (!args.has(needed)) throw UsageError(std::string("missing --") + needed + " (or --users)");
    }
    if (!args.has("ppcm")) throw UsageError("missing --ppcm");
    if (size_required && !args.has("size")) throw UsageError("missing --size");

    ViewerInputs in;
    if (from_profile) {
        const std::string& file = args.value("users");
        std::vector<r_user> users;
        try {
            users = load_users(file);
        } catch (const Error& e) {
            throw Error(file + ": " + e.what());
        }
        const std::int64_t index = args.has("user") ? parse_integer(args.value("user"), INT32_MIN, INT32_MAX) : 0;
        if (index < 0 || index >= static_cast<std::int64_t>(users.size()))
            throw Error(file + " has no profile " + std::to_string(index) + " (it holds " +
                        std::to_string(users.size()) + ")");
        in = viewer_inputs(users[static_cast<std::size_t>(index)], 0, 0, 0, false);
    } else {
        in.eye_distance = static_cast<std::int32_t>(parse_integer(args.value("eye"), INT32_MIN, INT32_MAX));
        // A distance typed as a negative number keeps its 32-bit pattern, as in a profile.
        in.screen_distance = static_cast<std::uint32_t>(parse_integer(args.value("screen"), INT32_MIN, UINT32_MAX));
        if (args.has("vert"))
            in.vert_offset = static_cast<std::int32_t>(parse_integer(args.value("vert"), INT32_MIN, INT32_MAX));
        if (args.has("persp")) in.persp_factor = parse_real(args.value("persp"));
    }
    if (args.has("perspective-pens")) in.perspective = parse_integer(args.value("perspective-pens"), 0, 1) == 1;
    in.ppcm = static_cast<std::uint32_t>(parse_integer(args.value("ppcm"), 0, UINT32_MAX));
    if (args.has("size")) {
        const std::string& s = args.value("size");
        const auto x = s.find('x');
        if (x == std::string::npos) throw UsageError("--size wants WxH, got '" + s + "'");
        in.width = static_cast<std::int32_t>(parse_integer(s.substr(0, x), 0, INT32_MAX));
        in.height = static_cast<std::int32_t>(parse_integer(s.substr(x + 1), 0, INT32_MAX));
    }
    return in;
}

}  // namespace derovar::cli
