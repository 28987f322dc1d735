// derovar-cli: the renderer and the picture tools without a window.
#include "cli/commands.h"
#include "core/base/safe_file.h"

#include <iostream>

int main(int argc, char** argv) {
    derovar::prepare_process_for_saves();
    return derovar::cli::run_cli({argv + 1, argv + argc}, std::cout, std::cerr);
}
