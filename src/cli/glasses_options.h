#pragma once
// The options that name the glasses a picture is made for or was made for:
// --glasses TYPE and --swap, shared by the subcommands that compose, split or
// render anaglyphs.

#include "cli/options.h"
#include "core/stereo/glasses.h"

#include <vector>

namespace derovar::cli {

// --glasses red-cyan|green-magenta|amber-blue (default red-cyan) and the switch --swap.
std::vector<OptionSpec> glasses_options();
// The glasses from options parsed against glasses_options(); a name that is none
// of the three is a UsageError.
WornGlasses glasses_from(const ParsedArgs& args);

}  // namespace derovar::cli
