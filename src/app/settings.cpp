/*
 * Keeps the anaglyph choices in QSettings as readable names instead of enum numbers. Each reader
 * turns the stored text back into a value and falls back to a default when the text is not
 * recognised.
 */
#include "app/settings.h"

#include "app/app_model.h"

namespace derovar {

namespace {
const QString kGlassesKey = QStringLiteral("anaglyph/glasses");
const QString kSwappedKey = QStringLiteral("anaglyph/swapped");
const QString kMethodKey = QStringLiteral("anaglyph/method");

// The length is passed along because a string_view need not end in a null character.
QString text_of(std::string_view name) { return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())); }
}  // namespace

// The caller owns the store, and destroying it writes out any pending changes.
std::unique_ptr<QSettings> open_settings(const QString& settings_file) {
    if (!settings_file.isEmpty()) return std::make_unique<QSettings>(settings_file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Derovar"),
                                       QStringLiteral("Derovar"));
}

std::unique_ptr<QSettings> open_settings(const AppModel& model) { return open_settings(model.settings_file); }

WornGlasses read_glasses(const QSettings& settings) {
    WornGlasses g;
    const QByteArray name = settings.value(kGlassesKey).toString().toUtf8();
    // An unrecognised name leaves the type that WornGlasses starts with.
    if (const std::optional<Glasses> type =
            glasses_named(std::string_view(name.constData(), static_cast<std::size_t>(name.size()))))
        g.type = *type;
    // Stored as "true" or "false"; QVariant would read any other text as true.
    g.swapped = settings.value(kSwappedKey).toString() == QLatin1String("true");
    return g;
}

void write_glasses(QSettings& settings, const WornGlasses& glasses) {
    settings.setValue(kGlassesKey, text_of(glasses.table().name));
    settings.setValue(kSwappedKey, glasses.swapped);
}

Method read_method(const QSettings& settings) {
    const QByteArray name = settings.value(kMethodKey).toString().toUtf8();
    // Renaming an entry of kMethods makes a choice saved under its old name read as Colour.
    return named(kMethods, std::string_view(name.constData(), static_cast<std::size_t>(name.size())))
        .value_or(Method::Colour);
}

void write_method(QSettings& settings, Method method) {
    // A method without an entry in kMethods writes nothing, so the earlier stored choice stays.
    for (const NamedValue<Method>& m : kMethods)
        if (m.value == method) settings.setValue(kMethodKey, text_of(m.name));
}

}  // namespace derovar
