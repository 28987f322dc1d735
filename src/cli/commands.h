#pragma once
// The subcommands of derovar-cli. Each lives in its own file and is listed once
// in commands.cpp; the entry point finds it by name, parses its options and runs it.

#include "cli/options.h"

#include <ostream>
#include <string>
#include <vector>

namespace derovar::cli {

struct Command {
    std::string name;
    std::string arguments;  // positional arguments as shown in the usage line
    std::string summary;
    std::vector<OptionSpec> options;
    // Runs with the parsed command line; returns the exit status. Throws
    // UsageError for a bad command line and derovar::Error for failed work.
    int (*run)(const ParsedArgs& args, std::ostream& out) = nullptr;
    // A command that reads its own arguments (those after its name) and reports
    // on stdout/stderr itself: 0 done, 1 failed, 2 bad usage.
    int (*run_raw)(int argc, char** argv) = nullptr;
};

Command segments_command();
Command render_command();

const std::vector<Command>& commands();

// The whole program minus the process: args without the program name.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace derovar::cli
