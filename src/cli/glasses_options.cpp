#include "cli/glasses_options.h"

namespace derovar::cli {

std::vector<OptionSpec> glasses_options() {
    return {{"glasses", "TYPE",
             "the glasses: red-cyan (default), green-magenta or amber-blue, the first colour before the left eye"},
            {"swap", "", "the glasses are worn the other way round: the first colour before the right eye"}};
}

WornGlasses glasses_from(const ParsedArgs& args) {
    WornGlasses g;
    if (const GlassesType* type = chosen(args, "glasses", kGlassesTypes)) g.type = type->id;
    g.swapped = args.has("swap");
    return g;
}

}  // namespace derovar::cli
