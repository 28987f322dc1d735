#pragma once
// The subcommands of derovar-cli. Each lives in its own file and declares its
// arguments and options in one table, from which the entry point parses its
// command line and prints its help; it is listed once in commands.cpp.

#include "cli/options.h"

#include <ostream>
#include <string>
#include <vector>

namespace derovar::cli {

struct Command {
    std::string name;
    std::string summary;
    std::vector<ArgumentSpec> arguments;
    std::vector<OptionSpec> options;
    std::string example;  // one whole command line, "derovar-cli NAME ..."
    // Does the work with a command line that parse_args accepted, writing any
    // report to `out`. Throws UsageError for a bad value and derovar::Error,
    // naming the file concerned, for failed work.
    void (*run)(const ParsedArgs& args, std::ostream& out) = nullptr;
};

Command segments_command();
Command render_command();
Command compose_command();
Command split_command();
Command import_command();
Command export_command();
Command align_command();
Command disparity_command();

const std::vector<Command>& commands();

// The whole program minus the process: args without the program name. Help
// goes to `out` (exit 0); a bad command line is one line on `err` (exit 2),
// failed work one line on `err` (exit 1).
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace derovar::cli
