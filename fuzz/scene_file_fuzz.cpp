// Scene files: any bytes loaded as a scene, written back, and shown in the object
// table and read back from it.
#include "fuzz_support.h"

#include "core/base/errors.h"
#include "core/base/safe_file.h"
#include "core/files/scene_file.h"
#include "core/files/table_codec.h"

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile in;
    static fuzz::ScratchFile out;
    derovar::a_pole_s objects;
    try {
        derovar::load_objects(objects, in.write(data, size));
    } catch (const derovar::Error&) {
        if (size % derovar::kObjectRecordSize == 0) std::abort();  // only a cut record may fail
    }
    const std::size_t complete = size / derovar::kObjectRecordSize;
    if (objects.size() != complete) std::abort();

    // Written again, the complete records come back byte for byte.
    derovar::save_objects(objects, out.path());
    const derovar::Bytes written = derovar::read_file(out.path());
    if (written.size() != complete * derovar::kObjectRecordSize) std::abort();
    if (complete > 0 && std::memcmp(written.data(), data, written.size()) != 0) std::abort();

    // Through the table: every field but the time stamp (kept to the millisecond)
    // comes back exactly; a time stamp that is no date stops the row at its cell.
    const QLocale locale = QLocale::c();
    for (std::size_t i = 0; i < std::min<std::size_t>(objects.size(), 16); ++i) {
        derovar::RowCells cells = derovar::object_to_row(objects[i], locale);
        derovar::r_object back;
        try {
            derovar::row_to_object(cells, back, locale);
        } catch (const derovar::Error&) {
            if (!cells[0].isEmpty()) std::abort();
            continue;
        }
        back.time = objects[i].time;
        back.padding = objects[i].padding;
        if (!(back == objects[i])) std::abort();
    }
    return 0;
}
