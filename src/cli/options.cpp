#include "cli/options.h"

#include "cli/named_files.h"
#include "core/base/errors.h"
#include "core/files/profile_file.h"
#include "core/raster/raster.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace derovar::cli {

// Prefers the short name and adds the value's placeholder, giving "-o OUT" or "--ppcm N"; a switch
// has no placeholder.
std::string OptionSpec::shortest_form() const {
    std::string form = short_name != 0 ? std::string{'-', short_name} : "--" + name;
    if (!value_name.empty()) form += " " + value_name;
    return form;
}

namespace {

bool is_help(const std::string& a) { return a == "--help" || a == "-h"; }

// Matches whole words only, so abbreviations and "--name=value" are not found. The result points
// into the given vector and is valid only as long as that is unchanged.
const OptionSpec* find_option(const std::vector<OptionSpec>& options, const std::string& a) {
    for (const OptionSpec& o : options)
        if (a == "--" + o.name || (o.short_name != 0 && a == std::string{'-', o.short_name})) return &o;
    return nullptr;
}

std::string described(const std::string& form, const std::string& help) { return form + ": " + help; }

std::string count_of_arguments(std::size_t n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

// Checks the number of arguments, then that none is empty.
void check_arguments(const ParsedArgs& parsed, const std::vector<ArgumentSpec>& arguments) {
    // Counts the arguments before the first optional one, so a table must list its optional
    // arguments last.
    std::size_t needed = 0;
    while (needed < arguments.size() && !arguments[needed].optional) ++needed;
    const std::size_t given = parsed.positional.size();
    if (given >= needed && given <= arguments.size()) {
        for (std::size_t i = 0; i < given; ++i)
            if (parsed.positional[i].empty())
                throw UsageError(arguments[i].name + " wants " + arguments[i].help + ", got ''");
        return;
    }
    std::string names;
    for (const ArgumentSpec& a : arguments) names += (names.empty() ? "" : " ") + a.name;
    // Gives "1 argument" when nothing is optional and "0 to 2 arguments" when both of two are.
    const std::string count = needed == arguments.size()
                                  ? count_of_arguments(arguments.size())
                                  : std::to_string(needed) + " to " + count_of_arguments(arguments.size());
    throw UsageError("wants " + count + " (" + names + "), got " + std::to_string(given));
}

void check_required(const ParsedArgs& parsed, const std::vector<OptionSpec>& options) {
    for (const OptionSpec& o : options) {
        // An option with `unless` is excused by the presence of that other option: --eye may be
        // missing when --users is given.
        if (!o.required || parsed.has(o.name) || (!o.unless.empty() && parsed.has(o.unless))) continue;
        const std::string names = (o.short_name != 0 ? std::string{'-', o.short_name} + "/" : "") + "--" + o.name;
        std::string text = "missing " + described(names + " " + o.value_name, o.help);
        if (!o.unless.empty()) text += " (needed unless --" + o.unless + " is given)";
        throw UsageError(text);
    }
}

std::string wanted(const std::string& option, const ParsedArgs::Given& given, const std::string& what) {
    return "--" + option + " wants " + given.value_name + " (" + what + "), got '" + given.text + "'";
}

std::string range_text(std::int64_t low, std::int64_t high) {
    return "from " + std::to_string(low) + " to " + std::to_string(high);
}

}  // namespace

// Looks for a help request first, then sorts the words into options and arguments, and checks for
// missing ones last, when all have been seen.
ParsedArgs parse_args(const std::vector<std::string>& args, const std::vector<ArgumentSpec>& arguments,
                      const std::vector<OptionSpec>& options) {
    ParsedArgs parsed;
    // Help wins over any mistake elsewhere on the line, even when it stands where an option's
    // value belongs. The result then has no options or arguments, so callers must test help before
    // reading any. After "--" the word is an ordinary argument.
    for (const std::string& a : args) {
        if (a == "--") break;
        if (is_help(a)) {
            parsed.help = true;
            return parsed;
        }
    }
    bool only_positional = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A lone "-" is a file name by custom (and fails as one if it is used so).
        if (only_positional || a.size() < 2 || a[0] != '-') {
            parsed.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            only_positional = true;
            continue;
        }
        const OptionSpec* option = find_option(options, a);
        if (option == nullptr) throw UsageError("unknown option " + a + " (--help lists the options)");
        // A switch takes no word from the line; this filler marks it as given.
        std::string value = "1";
        if (!option->value_name.empty()) {
            if (i + 1 >= args.size())
                throw UsageError(a + " needs a value " + described(option->value_name, option->help));
            // The next word is taken whatever it looks like, so negative values work: in "--shift
            // -3,0" the "-3,0" is not mistaken for an option.
            value = args[++i];
            // No option means anything by an empty value: it would only fail later, as
            // a file that cannot be named or a number that is none.
            if (value.empty())
                throw UsageError(a + " wants " + described(option->value_name, option->help) + ", got ''");
        }
        // The key is the long name, so "-o a --output b" also counts as given twice. emplace
        // leaves the first value in place and reports the clash through second.
        if (!parsed.options.emplace(option->name, ParsedArgs::Given{value, option->value_name}).second)
            throw UsageError("--" + option->name + " given twice");
    }
    check_arguments(parsed, arguments);
    check_required(parsed, options);
    return parsed;
}

// Like the other typed readers, it uses at(), which throws std::out_of_range rather than a
// UsageError when the option was not given.
std::int64_t ParsedArgs::integer(const std::string& name, std::int64_t low, std::int64_t high) const {
    const Given& given = options.at(name);
    const auto v = parse_decimal_in_range(given.text, low, high);
    if (!v) throw UsageError(wanted(name, given, "an integer " + range_text(low, high)));
    return *v;
}

long double ParsedArgs::real(const std::string& name) const {
    const Given& given = options.at(name);
    const auto v = parse_c_real(given.text);
    if (!v) throw UsageError(wanted(name, given, "a finite real number such as 0.5 or -1e-3"));
    return *v;
}

std::size_t ParsedArgs::choice(const std::string& name, const std::vector<std::string_view>& choices) const {
    const Given& given = options.at(name);
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (given.text == choices[i]) return i;
    throw UsageError(wanted(name, given, listed(choices)));
}

std::vector<std::int64_t> ParsedArgs::integers(const std::string& name, char separator, std::size_t count,
                                               std::int64_t low, std::int64_t high) const {
    const Given& given = options.at(name);
    auto v = parse_decimal_list(given.text, separator, count, low, high);
    if (!v) {
        static const char* const words[] = {"no", "one", "two", "three", "four"};
        const std::string n = count < std::size(words) ? words[count] : std::to_string(count);
        throw UsageError(wanted(name, given, n + " integers " + range_text(low, high)));
    }
    return std::move(*v);
}

std::string listed(const std::vector<std::string_view>& names) {
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string(names[i]);
    return list;
}

void refuse_together(const ParsedArgs& args, const std::string& option, const std::string& other,
                     const std::string& reason) {
    if (!args.has(option) || !args.has(other)) return;
    throw UsageError("--" + option + " cannot be combined with --" + other +
                     (reason.empty() ? "" : " (" + reason + ")"));
}

OptionSpec output_option(std::string value_name, std::string help, bool required) {
    return {.name = "output",
            .value_name = std::move(value_name),
            .help = std::move(help),
            .short_name = 'o',
            .required = required};
}

// Shows required options only; the rest are covered by "[options]". The geometry options without a
// required size give "(--eye CM --screen CM | --users FILE) --ppcm N [options]".
std::string synopsis(const std::vector<ArgumentSpec>& arguments, const std::vector<OptionSpec>& options) {
    std::string line;
    auto add = [&line](const std::string& part) { line += (line.empty() ? "" : " ") + part; };
    for (const ArgumentSpec& a : arguments) add(a.optional ? "[" + a.name + "]" : a.name);
    std::vector<std::string> alternatives_done;
    for (const OptionSpec& o : options) {
        if (!o.required) continue;
        if (o.unless.empty()) {
            add(o.shortest_form());
            continue;
        }
        // Options sharing an alternative are printed as one group at the first of them, so the
        // later ones are skipped here.
        if (std::find(alternatives_done.begin(), alternatives_done.end(), o.unless) != alternatives_done.end())
            continue;
        alternatives_done.push_back(o.unless);
        std::string group;
        for (const OptionSpec& p : options)
            if (p.required && p.unless == o.unless) group += p.shortest_form() + " ";
        // The alternative's own entry supplies its placeholder; without an entry only its name is
        // shown.
        const OptionSpec* other = find_option(options, "--" + o.unless);
        add("(" + group + "| " + (other ? other->shortest_form() : "--" + o.unless) + ")");
    }
    add("[options]");
    return line;
}

void print_arguments_and_options(std::ostream& out, const std::vector<ArgumentSpec>& arguments,
                                 const std::vector<OptionSpec>& options) {
    std::vector<std::pair<std::string, std::string>> argument_rows, option_rows;
    for (const ArgumentSpec& a : arguments) argument_rows.emplace_back(a.name, a.help);
    for (const OptionSpec& o : options) {
        // Long names line up whether or not there is a short one in front.
        std::string left = o.short_name != 0 ? std::string{'-', o.short_name} + ", " : "    ";
        left += "--" + o.name;
        if (!o.value_name.empty()) left += " " + o.value_name;
        std::string help = o.help;
        if (o.required) help += o.unless.empty() ? " (required)" : " (required unless --" + o.unless + ")";
        option_rows.emplace_back(left, help);
    }
    // parse_args handles help outside the tables, so its row is added by hand, before the width is
    // measured.
    option_rows.emplace_back("-h, --help", "this text");

    // One width serves both tables, so their help texts start in the same column. Being the
    // maximum over all rows, it also keeps the unsigned subtraction below from wrapping.
    std::size_t width = 0;
    for (const auto* rows : {&argument_rows, &option_rows})
        for (const auto& row : *rows) width = std::max(width, row.first.size());
    auto print = [&](const char* title, const std::vector<std::pair<std::string, std::string>>& rows) {
        if (rows.empty()) return;
        out << title << "\n";
        for (const auto& [left, help] : rows)
            out << "  " << left << std::string(width - left.size() + 2, ' ') << help << "\n";
    };
    print("Arguments:", argument_rows);
    if (!argument_rows.empty()) out << "\n";
    print("Options:", option_rows);
}

std::optional<std::int64_t> parse_decimal_in_range(std::string_view text, std::int64_t low, std::int64_t high) {
    // from_chars takes a '-' but not a '+'.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // Without this "+-5" would pass as -5, since from_chars accepts the '-' that is left.
        if (!text.empty() && text[0] == '-') return std::nullopt;
    }
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // ptr must reach the end, which refuses "12px"; a number beyond 64 bits is reported through
    // ec, so v is compared with the range only when it was really parsed.
    if (text.empty() || ec != std::errc() || ptr != end || v < low || v > high) return std::nullopt;
    return v;
}

// Accepts what strtold reads, including exponents and hexadecimal forms, but only if it uses up
// the whole text. strtold would skip leading blanks, so they are refused first.
std::optional<long double> parse_c_real(const std::string& text) {
    // strtold follows the C locale, which nothing in this program changes.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    // strtold sets errno on a range error but does not clear it on success, so an old ERANGE would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long double v = std::strtold(text.c_str(), &end);
    // Infinities and NaNs are no factors: the profile window refuses them too.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::vector<std::int64_t>> parse_decimal_list(std::string_view text, char separator, std::size_t count,
                                                            std::int64_t low, std::int64_t high) {
    std::vector<std::int64_t> numbers;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t end = i + 1 < count ? text.find(separator) : text.size();
        if (end == std::string_view::npos) return std::nullopt;
        const auto n = parse_decimal_in_range(text.substr(0, end), low, high);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return numbers;
}

// The table geometry_from reads its values by. size_required changes only whether --size may be
// left out and what its help says.
std::vector<OptionSpec> geometry_options(bool size_required) {
    return {
        {"users", "FILE", "take eyes, screen, offset and factor from this profile file (users.set)"},
        {"user", "N", "index of the profile in --users (default 0)"},
        {.name = "eye", .value_name = "CM", .help = "distance between the eyes", .required = true, .unless = "users"},
        {.name = "screen",
         .value_name = "CM",
         .help = "distance from the eyes to the screen",
         .required = true,
         .unless = "users"},
        {"vert", "CM", "vertical offset of the eyes (default 0)"},
        {"persp", "F", "perspective factor, 0 = none (default 0)"},
        {"perspective-pens", "0|1", "thin the pens of distant figures by the factor (default 0)"},
        {.name = "ppcm", .value_name = "N", .help = "screen pixels per centimetre", .required = true},
        {.name = "size",
         .value_name = "WxH",
         .help = size_required ? "size of the anaglyph view in pixels"
                               : "size of the anaglyph view in pixels (default 0x0)",
         .required = size_required},
    };
}

ViewerInputs geometry_from(const ParsedArgs& args) {
    const bool from_profile = args.has("users");
    if (from_profile) {
        for (const char* own : {"eye", "screen", "vert", "persp"}) refuse_together(args, own, "users");
    } else if (args.has("user")) {
        throw UsageError("--user needs --users");
    }

    ViewerInputs in;
    if (from_profile) {
        const std::string& file = args.value("users");
        const std::int64_t index = args.has("user") ? args.integer("user", 0, INT32_MAX) : 0;
        const std::vector<r_user> users = on_file(file, [&] { return load_users(file); });
        if (index >= static_cast<std::int64_t>(users.size()))
            throw Error(file + " has no profile " + std::to_string(index) + " (it holds " +
                        std::to_string(users.size()) + ")");
        const r_user& profile = users[static_cast<std::size_t>(index)];
        // A NaN or infinite factor would erase every figure: refused as the profile
        // window refuses it.
        try {
            check_persp_factor(profile);
        } catch (const Error& e) {
            throw Error(file + ": profile " + std::to_string(index) + ": perspective factor " + e.what());
        }
        in = viewer_inputs(profile, 0, 0, 0, false);
    } else {
        in.eye_distance = static_cast<std::int32_t>(args.integer("eye", INT32_MIN, INT32_MAX));
        // A distance typed as a negative number keeps its 32-bit pattern, as in a profile.
        in.screen_distance = static_cast<std::uint32_t>(args.integer("screen", INT32_MIN, UINT32_MAX));
        if (args.has("vert")) in.vert_offset = static_cast<std::int32_t>(args.integer("vert", INT32_MIN, INT32_MAX));
        if (args.has("persp")) in.persp_factor = args.real("persp");
    }
    if (args.has("perspective-pens")) in.perspective = args.integer("perspective-pens", 0, 1) == 1;
    in.ppcm = static_cast<std::uint32_t>(args.integer("ppcm", 0, UINT32_MAX));
    // The geometry turns the three distances into pixels, each times ppcm, and works
    // with the results as 32-bit integers (the view distance wraps, the viewpoint
    // columns must fit): a product beyond them is refused here, naming both factors,
    // instead of failing in the render as "Invalid floating point operation".
    const std::string source =
        from_profile ? args.value("users") + ": profile " +
                           std::to_string(args.has("user") ? args.integer("user", 0, INT32_MAX) : 0) + ": "
                     : std::string();
    const struct {
        const char* option;
        const char* field;
        std::int64_t cm;
    } distances[] = {
        // A screen distance typed as a negative number is its 32-bit pattern.
        {"--screen", "screen distance", static_cast<std::int32_t>(in.screen_distance)},
        {"--eye", "eye distance", in.eye_distance},
        {"--vert", "vertical offset", in.vert_offset},
    };
    for (const auto& d : distances) {
        const std::int64_t pixels = d.cm * static_cast<std::int64_t>(in.ppcm);
        if (pixels >= -static_cast<std::int64_t>(INT32_MAX) && pixels <= INT32_MAX) continue;
        const std::string what = (from_profile ? source + d.field : std::string(d.option)) + " " +
                                 std::to_string(d.cm) + " cm at --ppcm " + std::to_string(in.ppcm) + " is " +
                                 std::to_string(pixels) + " pixels, beyond the geometry's -2147483647 to 2147483647";
        if (from_profile) throw Error(what);
        throw UsageError(what);
    }
    if (args.has("size")) {
        const auto [w, h] = args.integer_pair("size", 'x', 1, INT32_MAX);
        // Refused here rather than failing to allocate the pictures later.
        if (picture_too_large(w, h)) throw UsageError(errors::picture_too_large(w, h));
        in.width = static_cast<std::int32_t>(w);
        in.height = static_cast<std::int32_t>(h);
    }
    return in;
}

}  // namespace derovar::cli
