// derovar-cli: the renderer and the picture tools without a window.
#include "cli/commands.h"

#include <iostream>

int main(int argc, char** argv) { return derovar::cli::run_cli({argv + 1, argv + argc}, std::cout, std::cerr); }
