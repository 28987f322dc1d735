#include "core/files/obj_model.h"

#include "core/base/cp1251.h"
#include "core/base/errors.h"
#include "core/base/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_set>

namespace derovar {

namespace {

// --- Reading --------------------------------------------------------------------

// Statements of the format that carry nothing a scene can show.
constexpr std::string_view kSkipped[] = {"vt",       "vn",         "vp",        "o",      "g",     "s",      "mg",
                                         "usemtl",   "mtllib",     "maplib",    "usemap", "lod",   "bevel",  "c_interp",
                                         "d_interp", "shadow_obj", "trace_obj", "ctech",  "stech", "cstype", "deg",
                                         "bmat",     "step",       "curv",      "curv2",  "surf",  "parm",   "trim",
                                         "hole",     "scrv",       "sp",        "end",    "con",   "call",   "csh"};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A piece of the file as a message may quote it: short, and one printable line.
std::string quoted(std::string_view text) {
    constexpr std::size_t kMax = 24;
    std::string out = "'";
    for (std::size_t i = 0; i < text.size() && i < kMax; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    if (text.size() > kMax) out += "...";
    return out + "'";
}

// The long double nearest to a plain decimal text ([sign] digits [. digits]
// [e [sign] digits]) of up to 19 significant digits and a power of ten within
// ±27; nothing for any other text. Coordinates are rounded to integers from this
// value, not from the nearest double: 141.4999999999999986 lies below the half
// that its nearest double, 141.5, sits on. Both the digits (below 2^64) and the
// power of ten (5^27 < 2^64) are exact in a 64-bit significand, so one
// multiplication or division, rounded to nearest, gives the nearest value. Other
// texts take from_chars, which is as exact and about ten times slower.
std::optional<long double> plain_decimal(std::string_view t) {
    constexpr int kMaxDigits = 19, kMaxPower = 27;
    if constexpr (std::numeric_limits<long double>::digits < 64) return std::nullopt;
    static constexpr auto kPowers = [] {
        std::array<long double, kMaxPower + 1> p{};
        p[0] = 1;
        for (int k = 1; k <= kMaxPower; ++k) p[static_cast<std::size_t>(k)] = p[static_cast<std::size_t>(k) - 1] * 10;
        return p;
    }();
    std::size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative) ++i;
    std::uint64_t m = 0;
    int significant = 0, mantissa_digits = 0;
    std::int64_t power = 0;
    bool fraction = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        ++mantissa_digits;
        if (fraction) --power;
        if (m == 0 && c == '0') continue;  // a leading zero
        if (++significant > kMaxDigits) return std::nullopt;
        m = m * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (mantissa_digits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        const bool negative_exponent = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        std::int64_t e = 0;
        const std::size_t first = i;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            e = std::min<std::int64_t>(e * 10 + (t[i] - '0'), 1'000'000);
        if (i == first) return std::nullopt;
        power += negative_exponent ? -e : e;
    }
    if (i != t.size()) return std::nullopt;
    if (m == 0) return negative ? -0.0L : 0.0L;
    if (power < -kMaxPower || power > kMaxPower) return std::nullopt;
    const auto digits = static_cast<long double>(m);
    const long double v = power >= 0 ? digits * kPowers[static_cast<std::size_t>(power)]
                                     : digits / kPowers[static_cast<std::size_t>(-power)];
    return negative ? -v : v;
}

class Parser {
public:
    explicit Parser(const ObjLimits& limits) : limits_(limits) {}

    // One line without its line break; `number` counts from 1. A line whose
    // statement ends in '\' goes on in the next one: the two are read as one
    // statement, which messages name by its first line. A comment ends with its own
    // line, so that a '\' inside one (a Windows path) continues nothing.
    void line(std::string_view text, std::size_t number) {
        if (number == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte order mark
        if (const auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
        std::string_view code = text;
        while (!code.empty() && is_space(code.back())) code.remove_suffix(1);
        const bool goes_on = !code.empty() && code.back() == '\\';
        if (goes_on) code.remove_suffix(1);
        if (continued_.empty() && !goes_on) {
            number_ = number;
            statement(text);
            return;
        }
        if (continued_.empty()) number_ = number;
        if (continued_.size() + code.size() + 1 > limits_.max_line_length)
            fail("longer than " + std::to_string(limits_.max_line_length) + " characters");
        continued_.append(code);
        continued_.push_back(' ');
        if (!goes_on) flush();
    }

    // Reads a statement still waiting for the line that continues it: a file may
    // end in '\'.
    void flush() {
        if (continued_.empty()) return;
        statement(continued_);
        continued_.clear();
    }

    ObjModel take() { return std::move(model_); }

private:
    void statement(std::string_view text) {
        tokens_.clear();
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && is_space(text[i])) ++i;
            const std::size_t start = i;
            while (i < text.size() && !is_space(text[i])) ++i;
            if (i > start) tokens_.push_back(text.substr(start, i - start));
        }
        if (tokens_.empty()) return;
        const std::string_view key = tokens_[0];
        if (key == "v")
            vertex();
        else if (key == "p")
            element(ObjModel::Type::Points, 1, "a point element");
        else if (key == "l")
            element(ObjModel::Type::Line, 2, "a polyline");
        else if (key == "f" || key == "fo")
            element(ObjModel::Type::Face, 3, "a face");
        else if (std::find(std::begin(kSkipped), std::end(kSkipped), key) == std::end(kSkipped))
            fail("unknown statement " + quoted(key));
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw Error("line " + std::to_string(number_) + ": " + what);
    }

    long double number(std::string_view t) const {
        std::string_view digits = t;
        // from_chars takes a '-' but not a '+'.
        if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
        long double v = 0;
        if (const auto exact = plain_decimal(digits)) {
            v = *exact;
        } else {
            // libstdc++'s from_chars for long double reads on to a terminating zero,
            // past the token: it is given a copy that has one.
            const std::string copy(digits);
            const char* end = copy.data() + copy.size();
            const auto [ptr, ec] = std::from_chars(copy.data(), end, v);
            if (ec == std::errc::result_out_of_range) fail("coordinate " + quoted(t) + " is out of range");
            if (ec != std::errc() || ptr != end) fail("coordinate " + quoted(t) + " is not a number");
        }
        if (std::isnan(v) || std::isinf(v)) fail("coordinate " + quoted(t) + " is not a finite number");
        // The range of double, so that no difference or product of the fitting
        // overflows long double.
        if (std::fabs(v) > std::numeric_limits<double>::max()) fail("coordinate " + quoted(t) + " is out of range");
        return v;
    }

    void vertex() {
        // x y z, then what some tools add: a weight, or a colour (r g b, some add
        // alpha). Those are not read as numbers at all: a colour of "nan" costs the
        // vertex nothing.
        const std::size_t n = tokens_.size() - 1;
        if (n < 3 || n > 7)
            fail("v wants 3 coordinates and at most 4 more values (a weight or a colour), got " + std::to_string(n));
        if (model_.vertices.size() >= limits_.max_vertices)
            fail("more than " + std::to_string(limits_.max_vertices) + " vertices");
        model_.vertices.push_back({number(tokens_[1]), number(tokens_[2]), number(tokens_[3])});
    }

    // An index as written: positive from the first vertex, negative back from the
    // last one read so far.
    std::uint32_t vertex_index(std::string_view whole, std::string_view t) const {
        std::int64_t v = 0;
        const char* end = t.data() + t.size();
        const auto [ptr, ec] = std::from_chars(t.data(), end, v);
        if (t.empty() || ec != std::errc() || ptr != end) fail("vertex reference " + quoted(whole) + " is not valid");
        const auto count = static_cast<std::int64_t>(model_.vertices.size());
        const std::int64_t k = v > 0 ? v - 1 : count + v;
        if (v == 0 || k < 0 || k >= count)
            fail("vertex " + quoted(t) + " does not exist (" + std::to_string(count) + " vertices so far)");
        return static_cast<std::uint32_t>(k);
    }

    static bool is_integer_or_empty(std::string_view t) {
        if (!t.empty() && t[0] == '-') t.remove_prefix(1);
        return std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    // "v", "v/vt", "v/vt/vn" or "v//vn": the vertex counts, the rest is checked for
    // its form only.
    std::uint32_t reference(std::string_view t) const {
        const std::size_t slash = t.find('/');
        if (slash != std::string_view::npos) {
            const std::string_view rest = t.substr(slash + 1);
            const std::size_t second = rest.find('/');
            const std::string_view texture = rest.substr(0, second);
            const std::string_view normal =
                second == std::string_view::npos ? std::string_view{} : rest.substr(second + 1);
            if (!is_integer_or_empty(texture) || !is_integer_or_empty(normal) ||
                normal.find('/') != std::string_view::npos)
                fail("vertex reference " + quoted(t) + " is not valid");
        }
        return vertex_index(t, t.substr(0, slash));
    }

    void element(ObjModel::Type type, std::size_t least, const char* what) {
        const std::size_t n = tokens_.size() - 1;
        if (n < least)
            fail(std::string(what) + " needs at least " + std::to_string(least) + " vertices, got " +
                 std::to_string(n));
        if (model_.indices.size() + n > limits_.max_indices)
            fail("more than " + std::to_string(limits_.max_indices) + " vertex references");
        const auto first = static_cast<std::uint32_t>(model_.indices.size());
        for (std::size_t i = 1; i <= n; ++i) model_.indices.push_back(reference(tokens_[i]));
        model_.elements.push_back({type, first, static_cast<std::uint32_t>(n)});
    }

    const ObjLimits& limits_;
    ObjModel model_;
    std::vector<std::string_view> tokens_;
    std::string continued_;  // the lines of a statement so far, each ending in '\'
    std::size_t number_ = 0;
};

// Feeds a text, which may come in pieces, to the parser line by line. A line cut by
// the end of a piece waits in `pending_`, which never grows past the longest line
// allowed.
class LineSplitter {
public:
    explicit LineSplitter(const ObjLimits& limits) : limits_(limits), parser_(limits) {}

    void feed(std::string_view piece) {
        while (!piece.empty()) {
            const std::size_t nl = piece.find('\n');
            const std::string_view head = piece.substr(0, nl);
            if (pending_.size() + head.size() > limits_.max_line_length)
                throw Error("line " + std::to_string(number_) + ": longer than " +
                            std::to_string(limits_.max_line_length) + " characters");
            if (nl == std::string_view::npos) {
                pending_.append(head);
                return;
            }
            if (pending_.empty()) {
                parser_.line(head, number_);
            } else {
                pending_.append(head);
                parser_.line(pending_, number_);
                pending_.clear();
            }
            ++number_;
            piece.remove_prefix(nl + 1);
        }
    }

    ObjModel finish() {
        if (!pending_.empty()) parser_.line(pending_, number_);
        parser_.flush();
        return parser_.take();
    }

private:
    const ObjLimits& limits_;
    Parser parser_;
    std::string pending_;
    std::size_t number_ = 1;
};

// --- Names ----------------------------------------------------------------------

// The characters of imported names, in the order names use them: digits and
// letters first, so that small models get names such as "00", "01", ... "0Z".
// Space, the no-break space, the soft hyphen and the code page's one undefined
// byte are left out: they look like nothing in the table.
const std::vector<unsigned char>& name_alphabet() {
    static const std::vector<unsigned char> alphabet = [] {
        std::vector<unsigned char> a;
        std::vector<bool> taken(256, false);
        auto add = [&](unsigned from, unsigned to) {
            for (unsigned c = from; c <= to; ++c)
                if (!taken[c] && c != 0x98 && c != 0xA0 && c != 0xAD) {
                    taken[c] = true;
                    a.push_back(static_cast<unsigned char>(c));
                }
        };
        add('0', '9');
        add('A', 'Z');
        add('a', 'z');
        add(0xC0, 0xFF);  // Cyrillic letters
        add(0x21, 0x7E);  // the rest of ASCII's visible characters
        add(0x80, 0xBF);  // the rest of the code page's
        return a;
    }();
    return alphabet;
}

// --- Figures --------------------------------------------------------------------

// A figure of an import by the model's vertex numbers; corners past its kind's
// count are unused.
struct ModelFigure {
    std::int16_t kind;
    std::array<std::uint32_t, 3> v;
};

int corners(std::int16_t kind) { return kind == kDot ? 1 : kind == kLine ? 2 : 3; }

// Calls take(figure, shared) for every figure the elements ask for, in their order:
// a dot for each vertex of a `p`, a line between consecutive vertices of an `l`,
// and for a face either its edges (`shared` with its neighbours) or the triangles
// of a fan from its first vertex. Points and polylines are figures the file asks
// for one by one: they are taken as written, a line from a vertex to itself too,
// so that an exported scene comes back whole. A face is a surface: what of it
// joins a vertex to itself is no figure.
template <typename Take>
void each_figure(const ObjModel& model, bool faces, Take&& take) {
    for (const ObjModel::Element& e : model.elements) {
        const std::uint32_t* v = model.indices.data() + e.first;
        switch (e.type) {
        case ObjModel::Type::Points:
            for (std::uint32_t i = 0; i < e.count; ++i) take(ModelFigure{kDot, {v[i], 0, 0}}, false);
            break;
        case ObjModel::Type::Line:
            for (std::uint32_t i = 0; i + 1 < e.count; ++i) take(ModelFigure{kLine, {v[i], v[i + 1], 0}}, false);
            break;
        case ObjModel::Type::Face:
            if (!faces) {
                for (std::uint32_t i = 0; i < e.count; ++i) {
                    const std::uint32_t a = v[i], b = v[(i + 1) % e.count];
                    if (a != b) take(ModelFigure{kLine, {a, b, 0}}, true);
                }
                break;
            }
            for (std::uint32_t i = 1; i + 1 < e.count; ++i)
                if (v[0] != v[i] && v[i] != v[i + 1] && v[0] != v[i + 1])
                    take(ModelFigure{kTriangle, {v[0], v[i], v[i + 1]}}, false);
            break;
        }
    }
}

constexpr std::uint32_t kUnused = UINT32_MAX;

// The name number of every vertex some figure uses, in the order of the file
// (kUnused for the others). Worked out from the elements alone, at four bytes a
// vertex, so that a model of more vertices than names is refused before its
// figures and their edges take any memory.
struct UsedVertices {
    std::vector<std::uint32_t> number;
    std::size_t count = 0;
    bool any_figure = false;
};

UsedVertices used_vertices(const ObjModel& model, bool faces) {
    UsedVertices used;
    used.number.assign(model.vertices.size(), kUnused);
    each_figure(model, faces, [&](const ModelFigure& f, bool) {
        used.any_figure = true;
        for (int i = 0; i < corners(f.kind); ++i) used.number[f.v[static_cast<std::size_t>(i)]] = 0;
    });
    for (std::uint32_t& k : used.number)
        if (k != kUnused) k = static_cast<std::uint32_t>(used.count++);
    return used;
}

[[noreturn]] void refuse_empty(const ObjModel& model, bool faces) {
    const std::string counts = " (" + std::to_string(model.vertices.size()) + " vertices, " +
                               std::to_string(model.elements.size()) + " elements)";
    if (model.elements.empty()) throw Error("the model has no point, line or face to import" + counts);
    // Points and polylines always give figures: only faces can come to nothing.
    throw Error(std::string("nothing to import: no face of the model ") +
                (faces ? "has three different corners" : "joins two different vertices") + counts);
}

// The figures in the order of the elements, each edge of a face drawn once: not
// again where an earlier face or polyline drew it, either way round.
std::vector<ModelFigure> figures_of(const ObjModel& model, bool faces) {
    std::vector<ModelFigure> figures;
    std::unordered_set<std::uint64_t> edges;
    each_figure(model, faces, [&](const ModelFigure& f, bool shared) {
        if (f.kind == kLine) {
            const std::uint64_t key = (std::uint64_t{std::min(f.v[0], f.v[1])} << 32) | std::max(f.v[0], f.v[1]);
            if (!edges.insert(key).second && shared) return;
        }
        figures.push_back(f);
    });
    return figures;
}

// --- Fitting --------------------------------------------------------------------

using Point = std::array<long double, 3>;

struct Placement {
    Point scale{1, 1, 1};
    Point centre{0, 0, 0};  // subtracted before scaling
    Point target{0, 0, 0};  // added after
};

// Computed in long double, whose range holds any difference and product of
// coordinates (held to the range of double), so that no step overflows before the
// result is held to 16 bits. Fitting keeps the model's proportions: depth takes
// the factor of x and y, unless the model would then span more depth than
// `depth`, a span every viewer fuses; a given depth is spanned exactly.
Placement placement(const std::vector<Point>& points, const ImportOptions& o) {
    Placement p;
    if (o.fit) {
        Point lo = points.front(), hi = points.front();
        for (const Point& q : points)
            for (std::size_t a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], q[a]);
                hi[a] = std::max(hi[a], q[a]);
            }
        for (std::size_t a = 0; a < 3; ++a) p.centre[a] = (lo[a] + hi[a]) / 2;
        constexpr long double kNone = std::numeric_limits<long double>::infinity();
        const long double room_x = o.width * (1 - 2 * kImportMargin), room_y = o.height * (1 - 2 * kImportMargin);
        long double s = kNone;
        if (hi[0] > lo[0]) s = std::min(s, room_x / (hi[0] - lo[0]));
        if (hi[1] > lo[1]) s = std::min(s, room_y / (hi[1] - lo[1]));
        const long double span = hi[2] > lo[2] ? o.depth / (hi[2] - lo[2]) : kNone;
        long double sz = o.depth_given ? span : std::min(s, span);
        // No extent along an axis: nothing to scale there.
        if (std::isinf(s)) s = 1;
        if (std::isinf(sz)) sz = 1;
        p.scale = {s, s, sz};
        if (o.scale) p.scale = {*o.scale, *o.scale, o.depth_given ? sz : *o.scale};
        p.target = {o.width / 2.0L, o.height / 2.0L, 0};
    } else if (o.scale) {
        p.scale = {*o.scale, *o.scale, *o.scale};
    }
    if (o.offset) p.target = {(*o.offset)[0], (*o.offset)[1], (*o.offset)[2]};
    return p;
}

// Rounded from the long double itself, halves away from zero: a detour through
// double could carry a value just below a half up onto it.
std::int16_t to_coordinate(long double v) {
    if (std::isnan(v)) v = 0;
    return static_cast<std::int16_t>(std::lround(std::clamp(v, -32768.0L, 32767.0L)));
}

// --- Rows -----------------------------------------------------------------------

// The named point of each used vertex, placed. Throws when vertices at different
// places in the model all land on one point (a scale too small for them): the
// shape is lost. Vertices the model itself puts at one place stay there.
a_pole_s point_rows(const ObjModel& model, const UsedVertices& used, const ImportOptions& o) {
    std::vector<Point> points;
    points.reserve(used.count);
    for (std::size_t i = 0; i < used.number.size(); ++i)
        if (used.number[i] != kUnused) {
            const auto& q = model.vertices[i];
            points.push_back({q[0], -q[1], -q[2]});
        }
    const Placement p = placement(points, o);
    a_pole_s rows;
    rows.reserve(points.size());
    bool all_in_one = true;
    const bool apart = std::any_of(points.begin(), points.end(), [&](const Point& q) { return q != points[0]; });
    for (std::size_t k = 0; k < points.size(); ++k) {
        r_object r;
        r.time = o.time;
        r.kind = kNamedPoint;
        std::int16_t* xyz[3] = {&r.x1, &r.y1, &r.z1};
        for (std::size_t a = 0; a < 3; ++a)
            *xyz[a] = to_coordinate((points[k][a] - p.centre[a]) * p.scale[a] + p.target[a]);
        r.x2 = import_name_code(k);
        r.y2 = r.z2 = r.x3 = r.y3 = kBlankPair;
        if (k > 0 && (r.x1 != rows[0].x1 || r.y1 != rows[0].y1 || r.z1 != rows[0].z1)) all_in_one = false;
        rows.push_back(r);
    }
    if (apart && all_in_one)
        throw Error("all " + std::to_string(rows.size()) + " vertices of the model land on one point (" +
                    std::to_string(rows[0].x1) + ", " + std::to_string(rows[0].y1) + ", " + std::to_string(rows[0].z1) +
                    ")");
    return rows;
}

r_object figure_row(const ModelFigure& f, const UsedVertices& used, const ImportOptions& o) {
    r_object r;
    r.time = o.time;
    r.kind = f.kind;
    // Every name slot holds a name: blanks where the kind has no vertex, as the
    // table writes empty cells.
    std::int16_t* first[3] = {&r.x1, &r.x2, &r.x3};
    std::int16_t* rest[3][2] = {{&r.y1, &r.z1}, {&r.y2, &r.z2}, {&r.y3, &r.z3}};
    for (std::size_t i = 0; i < 3; ++i) {
        *first[i] = static_cast<int>(i) < corners(f.kind) ? import_name_code(used.number[f.v[i]]) : kBlankPair;
        *rest[i][0] = *rest[i][1] = kBlankPair;
    }
    // Negative line widths are dashed; a dot's size has no style.
    const auto pen = static_cast<std::int16_t>(o.pen);
    if (f.kind == kLine) r.z3 = static_cast<std::int16_t>(o.dashed ? -pen : pen);
    if (f.kind == kDot) r.z3 = pen;
    return r;
}

}  // namespace

ObjModel parse_obj(std::string_view text, const ObjLimits& limits) {
    LineSplitter lines(limits);
    lines.feed(text);
    return lines.finish();
}

ObjModel read_obj_file(const std::string& path, const ObjLimits& limits) {
    const UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!f.valid()) errors::throw_errno(errno, path);
    struct stat st {};
    if (::fstat(f.get(), &st) != 0) errors::throw_errno(errno, path);
    if (S_ISDIR(st.st_mode)) throw Error(errors::access_denied);
    LineSplitter lines(limits);
    std::vector<char> buf(std::max<std::size_t>(limits.read_piece, 1));
    for (;;) {
        const ssize_t n = ::read(f.get(), buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            errors::throw_errno(errno, path);
        }
        if (n == 0) break;
        lines.feed(std::string_view(buf.data(), static_cast<std::size_t>(n)));
    }
    return lines.finish();
}

std::size_t import_name_capacity() {
    const std::size_t n = name_alphabet().size();
    return n * n;
}

std::int16_t import_name_code(std::size_t k) {
    const auto& a = name_alphabet();
    return pair_code(a[k / a.size() % a.size()], a[k % a.size()]);
}

a_pole_s obj_to_scene(const ObjModel& model, const ImportOptions& options) {
    const UsedVertices used = used_vertices(model, options.faces);
    if (!used.any_figure) refuse_empty(model, options.faces);
    if (used.count > import_name_capacity())
        throw Error("the model uses " + std::to_string(used.count) + " vertices, but only " +
                    std::to_string(import_name_capacity()) + " fit: points are named with two characters");
    a_pole_s rows = point_rows(model, used, options);
    const std::vector<ModelFigure> figures = figures_of(model, options.faces);
    rows.reserve(rows.size() + figures.size());
    for (const ModelFigure& f : figures) rows.push_back(figure_row(f, used, options));
    return rows;
}

}  // namespace derovar
