// users.set: any bytes loaded as profiles, their names and factors shown as the
// profile window shows them, and written back.
#include "fuzz_support.h"

#include "core/base/errors.h"
#include "core/base/safe_file.h"
#include "core/files/profile_file.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::ScratchFile in;
    static fuzz::ScratchFile out;
    std::vector<derovar::r_user> users;
    bool cut = false;
    try {
        derovar::load_users(users, in.write(data, size));
    } catch (const derovar::Error&) {
        cut = true;
    }
    if (cut != (size % derovar::kUserRecordSize != 0)) std::abort();

    const QLocale locale = QLocale::c();
    for (derovar::r_user& u : users) {
        if (u.owner_length > derovar::kOwnerCapacity) std::abort();
        const QString name = derovar::owner_name(u);
        if (name.size() > static_cast<qsizetype>(derovar::kOwnerCapacity)) std::abort();
        // The text the window shows for the factor is taken back without changing
        // the ten stored bytes.
        const QString text = derovar::persp_factor_text(u, locale);
        const derovar::r_user before = u;
        try {
            derovar::store_persp_factor_text(u, text, locale);
        } catch (const derovar::Error&) {
            // "INF"/"NAN" texts of factors that are no number are refused.
        }
        if (derovar::persp_factor_value(before) != 0 && !(u == before)) std::abort();
        u = before;
    }

    // Written again: named profiles keep their 80 bytes, blank ones become zeros.
    derovar::save_users(users, out.path());
    const derovar::Bytes written = derovar::read_file(out.path());
    if (written != derovar::users_file_bytes(users)) std::abort();
    for (std::size_t i = 0; i < users.size() && !cut; ++i) {
        if (derovar::is_blank(users[i]) || (i + 1) * derovar::kUserRecordSize > written.size()) continue;
        if (std::memcmp(written.data() + i * derovar::kUserRecordSize, data + i * derovar::kUserRecordSize,
                        derovar::kUserRecordSize) != 0) {
            // A length byte above 50 is read as 50 and written so.
            if (data[i * derovar::kUserRecordSize + 12] <= derovar::kOwnerCapacity) std::abort();
        }
    }
    return 0;
}
