#include "cli/named_files.h"

#include "cli/options.h"
#include "core/files/picture_file.h"

#include <filesystem>
#include <system_error>

namespace derovar::cli {

// The core's read_picture and write_bmp report every failure to open or write as
// "Cannot open/create file PATH"; going through the bytes keeps the reason
// (missing, denied, disk full) for the one line the user gets.
Raster read_picture_file(const std::string& path) {
    return on_file(path, [&] { return decode_picture(read_file(path)); });
}

void write_output_file(const std::string& path, const std::uint8_t* data, std::size_t size, std::ostream& out) {
    if (is_standard_output(path)) {
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return;
    }
    on_file(path, [&] { write_file_atomically(path, data, size); });
}

void write_picture_file(const std::string& path, const Raster& picture, std::ostream& out) {
    const Bytes bytes = on_file(path, [&] { return encode_picture(picture, picture_format_for(path)); });
    write_output_file(path, bytes.data(), bytes.size(), out);
}

namespace {

// Two outputs are one file when they name the same existing file, or when the same
// place is named twice for a file yet to be made (links of the existing folders followed).
bool same_output(const std::string& a, const std::string& b) {
    if (file_identity(a).same_file(file_identity(b))) return true;
    std::error_code ea, eb;
    const std::filesystem::path pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ea), ea);
    const std::filesystem::path pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, eb), eb);
    return !ea && !eb && pa == pb;
}

}  // namespace

void refuse_inputs_as_outputs(const std::vector<NamedOutput>& outputs, const std::vector<std::string>& inputs) {
    const NamedOutput* to_standard_output = nullptr;
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (!is_standard_output(outputs[i].path) && same_output(outputs[j].path, outputs[i].path))
                throw UsageError(outputs[j].option + " " + outputs[j].path + " and " + outputs[i].option + " " +
                                 outputs[i].path +
                                 " are the same file, which the second would replace; choose another name");
    for (const NamedOutput& o : outputs) {
        if (is_standard_output(o.path)) {
            if (to_standard_output != nullptr)
                throw UsageError(to_standard_output->option + " and " + o.option +
                                 " cannot both write to standard output (-)");
            to_standard_output = &o;
            continue;
        }
        const FileIdentity output = file_identity(o.path);
        for (const std::string& input : inputs)
            if (output.same_file(file_identity(input)))
                throw UsageError(o.option + " " + o.path + " is the input " + input +
                                 (o.path == input ? "" : " (the same file)") +
                                 ", which the output would replace; choose another name");
    }
}

}  // namespace derovar::cli
