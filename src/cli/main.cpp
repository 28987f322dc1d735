// derovar-cli: the renderer and the picture tools without a window.
#include "cli/commands.h"
#include "core/base/safe_file.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    derovar::prepare_process_for_saves();
    // Libraries print their complaints about a damaged file on C's stderr (libpng's
    // "libpng error: IDAT: CRC error" when Qt reads a PNG), beside the one line in
    // which the tool says what failed. In the GNU C library stderr is a variable that
    // may be set: the libraries' stream goes nowhere, while std::cerr, which took the
    // real one at start-up, and everything that writes to descriptor 2 itself (the
    // sanitizers of the test build) still reach the terminal.
    std::cerr.flush();
    if (std::FILE* nowhere = std::fopen("/dev/null", "w")) stderr = nowhere;
    return derovar::cli::run_cli({argv + 1, argv + argc}, std::cout, std::cerr);
}
