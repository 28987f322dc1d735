#pragma once
// Viewer profiles and their file users.set: a plain sequence of 80-byte
// little-endian records, no header, count or trailer. Record layout:
//   0  int32   vert_offset       vertical offset of the eyes, cm
//   4  uint32  screen_distance   eyes to screen, cm
//   8  int32   eye_distance      between the eyes, cm
//  12  uint8   owner length 0..50
//  13  50 B    owner name, Windows-1251; bytes past the length are not interpreted
//  63  1 B     padding
//  64  10 B    perspective factor, x87 80-bit extended (0 = none set, used as 1)
//  74  6 B     padding
// Bytes that are not interpreted are kept as read and written back unchanged, so a
// file read and written again is identical byte for byte. A profile whose owner is
// empty is blank: it is not written, and its place holds 80 zero bytes when a later
// profile is written.

#include "core/base/extended_float.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace derovar {

inline constexpr std::size_t kUserRecordSize = 80;
inline constexpr std::size_t kOwnerCapacity = 50;

struct r_user {
    std::int32_t vert_offset = 0;
    std::uint32_t screen_distance = 0;
    std::int32_t eye_distance = 0;
    std::uint8_t owner_length = 0;  // 0..kOwnerCapacity
    std::array<std::uint8_t, kOwnerCapacity> owner_bytes{};
    std::uint8_t padding1 = 0;
    Extended persp_factor{};  // kept as stored, so an unedited factor round-trips exactly
    std::array<std::uint8_t, 6> padding2{};

    friend bool operator==(const r_user&, const r_user&) = default;
};

// Encodes into / decodes from exactly kUserRecordSize bytes. A length byte above 50
// is read as 50, so a name never reaches past its 50 bytes.
void encode_user(const r_user& u, std::uint8_t* out);
r_user decode_user(const std::uint8_t* in);

// The owner's name, and setting it: the first 50 characters of `name` in
// Windows-1251 ('?' for characters it lacks); name bytes past the new length keep
// what they held.
QString owner_name(const r_user& u);
void set_owner_name(r_user& u, const QString& name);
[[nodiscard]] inline bool is_blank(const r_user& u) { return u.owner_length == 0; }

// The factor as a number, all 64 bits of its significand and its whole exponent
// range kept (the render computes in long double); 0 means "none set".
long double persp_factor_value(const r_user& u);
void set_persp_factor(r_user& u, double value);

// The factor as the profile window shows it: "1" when it is 0, otherwise the
// general 15-digit format with the locale's decimal separator, over the whole
// extended range (a factor of 1E4000 shows as such, not as "INF").
QString persp_factor_text(const r_user& u, const QLocale& locale);
// Takes the text of the factor field into the profile: the extended value nearest
// to the text, so "0.1" is stored as the 80-bit number closest to a tenth. A text
// equal to what persp_factor_text shows for a non-zero factor leaves its ten bytes
// untouched (the shown text has fewer digits than the stored number), unless the
// factor is not finite: "NAN" shown is refused as "NAN" typed. A text below
// the extended range stores 0; one beyond it, or no number at all, throws
// Error("'<text>' is not a valid floating point value") and leaves the profile
// unchanged.
void store_persp_factor_text(r_user& u, const QString& text, const QLocale& locale);

// A stored factor is held to the rule of a typed one: a NaN or an infinity, which
// no text the window takes can give but a file can hold, would make every
// projection NaN. Throws Error("'<shown>' is not a valid floating point value"),
// <shown> being what the window shows for it ("NAN", "INF", "-INF"), for such a
// factor; returns for every finite one.
void check_persp_factor(const r_user& u);

// Makes a profile blank: distances, factor and owner length 0. The name bytes and the
// padding stay as they are.
void blank_profile(r_user& u);

// Reads users.set into `users`. The list is emptied first; a file of n complete
// records gives n profiles. When the length is not a multiple of 80 the complete
// records are followed by one profile holding the partial record (zeros after it)
// and Error("Read beyond end of file") is thrown.
void load_users(std::vector<r_user>& users, const std::string& path);
// The same for callers that only want a complete file.
std::vector<r_user> load_users(const std::string& path);

// The bytes of users.set for `users`: profile i at byte 80 * i, blank profiles as
// 80 zero bytes, nothing after the last named profile.
std::vector<std::uint8_t> users_file_bytes(const std::vector<r_user>& users);
// Replaces users.set with users_file_bytes(users); a failed write keeps the old file.
void save_users(const std::vector<r_user>& users, const std::string& path);

// An index into a list of `count` profiles: 0 for an empty list, otherwise `index`
// brought into 0..count-1 (an index past the end becomes the last profile).
std::int32_t valid_user_index(std::size_t count, std::int32_t index);

}  // namespace derovar
