#pragma once
// Runs the command line in-process and keeps what it wrote where.

#include "cli/commands.h"

#include <sstream>
#include <string>
#include <vector>

struct CliResult {
    int status;
    std::string out, err;
};

inline CliResult run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = derovar::cli::run_cli(args, out, err);
    return {status, out.str(), err.str()};
}
