#pragma once
// The picture subcommands of derovar-cli. Each takes the arguments that follow
// its name and returns the process exit code (0 done, 1 failed, 2 bad usage).

namespace derovar::cli {

// compose LEFT RIGHT -o OUT [--shift DX,DY]
int compose_command(int argc, char** argv);
// split ANAGLYPH --left L --right R [-o RECOMPOSED]
int split_command(int argc, char** argv);

}  // namespace derovar::cli
