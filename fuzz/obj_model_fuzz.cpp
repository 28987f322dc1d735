// Wavefront OBJ models: any text read as a model, from memory and from a file in
// small pieces, turned into a scene, and that scene exported and imported again.
#include "fuzz_support.h"

#include "core/base/errors.h"
#include "core/files/obj_model.h"
#include "core/stereo/obj_export.h"

#include <functional>
#include <string>
#include <string_view>

namespace {

std::string outcome(const std::function<derovar::ObjModel()>& read, derovar::ObjModel& model) {
    try {
        model = read();
        return "";
    } catch (const derovar::Error& e) {
        return e.what();
    }
}

}  // namespace

// The first byte chooses the import's switches and the size of the pieces the file
// is read in; the rest is the model.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile file;
    fuzz::Reader in(data, size);
    const auto switches = in.take<std::uint8_t>();
    const std::string_view text(reinterpret_cast<const char*>(in.rest()), in.rest_size());

    // Small limits, so that inputs reach them.
    derovar::ObjLimits limits;
    limits.max_vertices = 4000;
    limits.max_indices = 8000;
    limits.max_line_length = 2000;
    limits.read_piece = 1 + switches % 61;
    derovar::ObjModel a, b;
    const std::string error_a = outcome([&] { return derovar::parse_obj(text, limits); }, a);
    file.write(in.rest(), in.rest_size());
    const std::string error_b = outcome([&] { return derovar::read_obj_file(file.path(), limits); }, b);
    // Read whole or in pieces, the same model or the same message.
    if (error_a != error_b) std::abort();
    if (!error_a.empty()) return 0;
    if (a.vertices != b.vertices || a.indices != b.indices || a.elements.size() != b.elements.size()) std::abort();
    for (const auto& e : a.elements)
        if (e.first + e.count > a.indices.size() || e.count == 0) std::abort();
    for (const std::uint32_t i : a.indices)
        if (i >= a.vertices.size()) std::abort();

    derovar::ImportOptions o;
    o.faces = (switches & 0x40) != 0;
    o.fit = (switches & 0x80) == 0;
    derovar::a_pole_s rows;
    try {
        rows = derovar::obj_to_scene(a, o);
    } catch (const derovar::Error&) {
        return 0;
    }
    // Exported and imported without fitting, the rows come back as they were.
    derovar::ImportOptions again = o;
    again.fit = false;
    const derovar::a_pole_s back = derovar::obj_to_scene(derovar::parse_obj(derovar::scene_to_obj(rows)), again);
    if (back != rows) std::abort();
    return 0;
}
