#pragma once
// Anaglyph glasses as data. A pair of glasses has two filters; each passes a set
// of channels, and together they pass all three. Everything that puts a stereo
// pair into one picture for glasses reads this table: the render's depth merge
// and plain combination (which colour a pixel seen by one eye only gets), the
// composition of pairs and its methods, the split of an anaglyph into two grey
// pictures, and the 3D cursor's light and dark parts.
//
// Pixels are 0x00BBGGRR (red in the low byte), so a channel mask selects a
// pixel's channels with &: red 0x0000FF, green 0x00FF00, blue 0xFF0000.
//
// Using the table, for glasses `g` as worn:
//   - a pixel drawn in black in the left picture only, on white, shows the
//     right eye's channels lit: g.ink_only(Eye::Left) == g.mask(Eye::Right)
//     (red/cyan: aqua 0xFFFF00); in the right picture only: g.mask(Eye::Left)
//     (red/cyan: red 0x0000FF); in both: black; in neither: white;
//   - the plain combination of a left value L and a right value R is
//     (L | g.mask(Eye::Right)) & (R | g.mask(Eye::Left)), each eye's channels
//     taken from its own picture;
//   - an eye's grey picture from an anaglyph pixel p is grey(v), v the mean of
//     p's channels in g.mask(eye), rounded down (one channel is itself, two are
//     (a + b) div 2).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace derovar {

enum class Eye { Left, Right };

constexpr Eye other(Eye eye) { return eye == Eye::Left ? Eye::Right : Eye::Left; }

enum class Glasses { RedCyan, GreenMagenta, AmberBlue };

// A 3x3 matrix of linear-light weights: rows give the output's red, green and
// blue, columns weigh the input's red, green and blue.
using Matrix3 = std::array<std::array<double, 3>, 3>;

struct GlassesType {
    Glasses id;
    std::string_view name;  // as the command line and stored settings spell it
    // Channels each filter passes. The first filter is the one named first
    // ("red" of red/cyan); it sits before the left eye unless the glasses are
    // worn swapped. first | second == 0xFFFFFF and first & second == 0.
    std::uint32_t first;
    std::uint32_t second;
    // Dubois's least-squares matrices: the anaglyph in linear light is
    // dubois_first * (picture seen through the first filter)
    // + dubois_second * (picture seen through the second filter).
    Matrix3 dubois_first;
    Matrix3 dubois_second;
};

inline constexpr std::array<GlassesType, 3> kGlassesTypes{{
    {Glasses::RedCyan,
     "red-cyan",
     0x0000FF,
     0xFFFF00,
     {{{0.437, 0.449, 0.164}, {-0.062, -0.062, -0.024}, {-0.048, -0.050, -0.017}}},
     {{{-0.011, -0.032, -0.007}, {0.377, 0.761, 0.009}, {-0.026, -0.093, 1.234}}}},
    {Glasses::GreenMagenta,
     "green-magenta",
     0x00FF00,
     0xFF00FF,
     {{{-0.062, -0.158, -0.039}, {0.284, 0.668, 0.143}, {-0.015, -0.027, 0.021}}},
     {{{0.529, 0.705, 0.024}, {-0.016, -0.015, -0.065}, {0.009, 0.075, 0.937}}}},
    {Glasses::AmberBlue,
     "amber-blue",
     0x00FFFF,
     0xFF0000,
     {{{1.062, -0.205, 0.299}, {-0.026, 0.908, 0.068}, {-0.038, -0.173, 0.022}}},
     {{{-0.016, -0.123, -0.017}, {0.006, 0.062, -0.017}, {0.094, 0.185, 0.911}}}},
}};

constexpr const GlassesType& glasses_type(Glasses g) { return kGlassesTypes[static_cast<std::size_t>(g)]; }

// The glasses type spelt `name` ("red-cyan", ...), or nullopt.
constexpr std::optional<Glasses> glasses_named(std::string_view name) {
    for (const GlassesType& t : kGlassesTypes)
        if (t.name == name) return t.id;
    return std::nullopt;
}

// Glasses as the viewer wears them. The default is the program's own: red
// before the left eye, cyan before the right.
struct WornGlasses {
    Glasses type = Glasses::RedCyan;
    bool swapped = false;  // the first filter before the right eye: the pictures exchange roles

    [[nodiscard]] constexpr const GlassesType& table() const { return glasses_type(type); }
    // The eye that looks through the first filter.
    [[nodiscard]] constexpr Eye first_eye() const { return swapped ? Eye::Right : Eye::Left; }
    // The channels that reach `eye`.
    [[nodiscard]] constexpr std::uint32_t mask(Eye eye) const {
        return eye == first_eye() ? table().first : table().second;
    }
    // The colour of a pixel inked (black on white) in `eye`'s picture only: that
    // eye's channels dark, the other eye's lit.
    [[nodiscard]] constexpr std::uint32_t ink_only(Eye eye) const { return mask(other(eye)); }

    friend constexpr bool operator==(const WornGlasses&, const WornGlasses&) = default;
};

// The grey pixel of value v: v in all three channels.
constexpr std::uint32_t grey(std::uint32_t v) { return v * 0x010101u; }

}  // namespace derovar
