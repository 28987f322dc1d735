#include "cli/commands.h"

#include "cli/picture_commands.h"

#include "core/base/errors.h"

#include <exception>

namespace derovar::cli {

const std::vector<Command>& commands() {
    static const std::vector<Command> all{
        segments_command(),
        render_command(),
        {"compose", "LEFT RIGHT -o OUT [--shift DX,DY]", "The anaglyph of a stereo pair, shifted as by the track bars.",
         {}, nullptr, &compose_command},
        {"split", "ANAGLYPH --left L --right R [-o RECOMPOSED]",
         "An anaglyph into its grey left and right pictures, and optionally their recomposition.", {}, nullptr,
         &split_command},
    };
    return all;
}

namespace {

void usage(std::ostream& out) {
    out << "usage: derovar-cli COMMAND [options]\n"
           "       derovar-cli COMMAND --help\n\n"
           "Commands:\n";
    for (const Command& c : commands()) out << "  " << c.name << " " << c.arguments << "\n      " << c.summary << "\n";
}

void command_help(std::ostream& out, const Command& c) {
    out << "usage: derovar-cli " << c.name << " " << c.arguments << " [options]\n" << c.summary << "\n\nOptions:\n";
    print_options(out, c.options);
}

}  // namespace

int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        usage(err);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        usage(out);
        return 0;
    }
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (c.name == args[0]) command = &c;
    if (!command) {
        err << "derovar-cli: unknown command '" << args[0] << "' (try --help)\n";
        return 2;
    }
    if (command->run_raw) {
        std::vector<std::string> own(args.begin() + 1, args.end());
        std::vector<char*> argv;
        for (std::string& a : own) argv.push_back(a.data());
        argv.push_back(nullptr);
        out.flush();
        return command->run_raw(static_cast<int>(own.size()), argv.data());
    }
    try {
        const ParsedArgs parsed = parse_args({args.begin() + 1, args.end()}, command->options);
        if (parsed.help) {
            command_help(out, *command);
            return 0;
        }
        return command->run(parsed, out);
    } catch (const UsageError& e) {
        err << "derovar-cli " << command->name << ": " << e.what() << " (try --help)\n";
        return 2;
    } catch (const std::exception& e) {
        err << "derovar-cli " << command->name << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace derovar::cli
