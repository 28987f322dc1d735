/*
 * Converts viewer profiles between 80-byte records and r_user values, and moves whole lists of
 * them to and from disk. Loading cuts the file's bytes into records for decode_user; saving builds
 * the complete image in users_file_bytes before the file is replaced. The perspective factor stays
 * in its ten stored bytes throughout and becomes a number or text only on request. An owner length
 * of 0 marks a profile as blank, which decides what saving writes.
 */
#include "core/files/profile_file.h"

#include "core/base/cp1251.h"
#include "core/base/errors.h"
#include "core/base/little_endian.h"
#include "core/base/number_text.h"
#include "core/base/safe_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace derovar {

void encode_user(const r_user& u, std::uint8_t* out) {
    le::put32(out + 0, static_cast<std::uint32_t>(u.vert_offset));
    le::put32(out + 4, u.screen_distance);
    le::put32(out + 8, static_cast<std::uint32_t>(u.eye_distance));
    // Clamped here too, since the field can hold up to 255 in memory: 200 is written as 50.
    out[12] = std::min<std::uint8_t>(u.owner_length, kOwnerCapacity);
    std::memcpy(out + 13, u.owner_bytes.data(), kOwnerCapacity);
    out[63] = u.padding1;
    std::memcpy(out + 64, u.persp_factor.data(), u.persp_factor.size());
    std::memcpy(out + 74, u.padding2.data(), u.padding2.size());
}

r_user decode_user(const std::uint8_t* in) {
    r_user u;
    u.vert_offset = static_cast<std::int32_t>(le::get32(in + 0));
    u.screen_distance = le::get32(in + 4);
    u.eye_distance = static_cast<std::int32_t>(le::get32(in + 8));
    u.owner_length = std::min<std::uint8_t>(in[12], kOwnerCapacity);
    std::memcpy(u.owner_bytes.data(), in + 13, kOwnerCapacity);
    u.padding1 = in[63];
    std::memcpy(u.persp_factor.data(), in + 64, u.persp_factor.size());
    std::memcpy(u.padding2.data(), in + 74, u.padding2.size());
    return u;
}

QString owner_name(const r_user& u) {
    const std::size_t n = std::min<std::size_t>(u.owner_length, kOwnerCapacity);
    return from_cp1251(std::string_view(reinterpret_cast<const char*>(u.owner_bytes.data()), n));
}

void set_owner_name(r_user& u, const QString& name) {
    // Cutting to 50 characters before converting is what bounds the copy below; it relies on
    // to_cp1251 giving no more than one byte per character.
    const std::string bytes = to_cp1251(name.left(static_cast<qsizetype>(kOwnerCapacity)));
    std::memcpy(u.owner_bytes.data(), bytes.data(), bytes.size());
    u.owner_length = static_cast<std::uint8_t>(bytes.size());
}

long double persp_factor_value(const r_user& u) { return extended_to_long_double(u.persp_factor); }

void set_persp_factor(r_user& u, double value) { u.persp_factor = double_to_extended(value); }

QString persp_factor_text(const r_user& u, const QLocale& locale) {
    const long double f = persp_factor_value(u);
    return f == 0 ? QStringLiteral("1") : general_float_text(f, locale);
}

void store_persp_factor_text(r_user& u, const QString& text, const QLocale& locale) {
    const long double f = persp_factor_value(u);
    // Zero is excluded because it is shown as "1": typing "1" over an unset factor must store a
    // real 1, not keep the zero.
    if (f != 0 && std::isfinite(f) && text == persp_factor_text(u, locale)) return;
    u.persp_factor = parse_extended(text, locale);
}

void check_persp_factor(const r_user& u) {
    if (!std::isfinite(persp_factor_value(u)))
        throw Error(errors::not_valid_float(persp_factor_text(u, QLocale::c()).toStdString()));
}

void blank_profile(r_user& u) {
    u.vert_offset = 0;
    u.eye_distance = 0;
    u.persp_factor = {};
    u.screen_distance = 0;
    u.owner_length = 0;
}

void load_users(std::vector<r_user>& users, const std::string& path) {
    users.clear();
    const Bytes bytes = read_file(path);
    const std::size_t complete = bytes.size() / kUserRecordSize;
    // One extra place for a partial last record.
    users.reserve(complete + 1);
    for (std::size_t i = 0; i < complete; ++i) users.push_back(decode_user(bytes.data() + i * kUserRecordSize));
    const std::size_t tail = bytes.size() % kUserRecordSize;
    if (tail != 0) {
        // A file of 200 bytes gives two complete records and a tail of 40. The padded profile is
        // added before the throw, so a caller that passed its own list still has all three.
        std::uint8_t record[kUserRecordSize] = {};
        std::memcpy(record, bytes.data() + complete * kUserRecordSize, tail);
        users.push_back(decode_user(record));
        throw Error(errors::read_beyond_eof);
    }
}

std::vector<r_user> load_users(const std::string& path) {
    std::vector<r_user> users;
    load_users(users, path);
    return users;
}

std::vector<std::uint8_t> users_file_bytes(const std::vector<r_user>& users) {
    // Ends as the index of the last named profile plus one: named, blank, named, blank gives 3, so
    // 240 bytes. With no named profile the file is empty.
    std::size_t count = 0;
    for (std::size_t i = 0; i < users.size(); ++i)
        if (!is_blank(users[i])) count = i + 1;
    std::vector<std::uint8_t> bytes(count * kUserRecordSize, 0);
    for (std::size_t i = 0; i < count; ++i)
        if (!is_blank(users[i])) encode_user(users[i], bytes.data() + i * kUserRecordSize);
    return bytes;
}

void save_users(const std::vector<r_user>& users, const std::string& path) {
    write_file_atomically(path, users_file_bytes(users));
}

std::int32_t valid_user_index(std::size_t count, std::int32_t index) {
    // Negatives are handled before the cast below, which would turn -1 into a huge index and
    // select the last profile. With three profiles, -1 gives 0 and 7 gives 2.
    if (count == 0 || index < 0) return 0;
    if (static_cast<std::size_t>(index) >= count)
        return static_cast<std::int32_t>(std::min<std::size_t>(count - 1, INT32_MAX));
    return index;
}

}  // namespace derovar
