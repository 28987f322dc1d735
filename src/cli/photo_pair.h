#pragma once
// The stereo pair that the photograph commands (align, disparity) work on, as
// whole pictures: two picture files, the pair of one MPO file, or the halves of a
// side-by-side picture (--sbs), as compose takes it; what compose shares of it.

#include "cli/options.h"
#include "core/files/pair_file.h"
#include "core/photo/alignment.h"
#include "core/raster/pixel_rows.h"

#include <ostream>
#include <string>
#include <vector>

namespace derovar::cli {

// The arguments LEFT and RIGHT (RIGHT optional, for an MPO file in LEFT).
std::vector<ArgumentSpec> pair_arguments();
// The option --sbs PICTURE.
OptionSpec sbs_option();

// The files the pair comes from, as the command line names them.
std::vector<std::string> pair_input_files(const ParsedArgs& args);
// A UsageError when --sbs is given with LEFT or RIGHT besides.
void refuse_sbs_with_files(const ParsedArgs& args);

// The pair the parsed arguments name; a file that cannot be read is an Error
// naming it, a wrong number of arguments a UsageError.
StereoPair read_pair(const ParsedArgs& args);

// A picture of its own holding the pixels of `rows`.
Raster raster_of(const PixelRows& rows);

// The pair aligned, or an Error saying why it cannot be ("the pictures do not
// match: ..."), with the line align prints.
struct AlignedPair {
    StereoPair pair;
    PairAlignment alignment;
};
AlignedPair aligned(const StereoPair& pair);
// "vertical=PX rotation=DEG scale=FACTOR residual=PX matches=N shift=PX"
std::string alignment_line(const PairAlignment& a);

}  // namespace derovar::cli
