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

class Parser {
public:
    explicit Parser(const ObjLimits& limits) : limits_(limits) {}

    // One line without its line break; `number` counts from 1.
    void line(std::string_view text, std::size_t number) {
        number_ = number;
        if (number == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte order mark
        if (const auto hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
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

    ObjModel take() { return std::move(model_); }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw Error("line " + std::to_string(number_) + ": " + what);
    }

    double number(std::string_view t) const {
        std::string_view digits = t;
        // from_chars takes a '-' but not a '+'.
        if (digits.size() > 1 && digits[0] == '+' && digits[1] != '-') digits.remove_prefix(1);
        double v = 0;
        const char* end = digits.data() + digits.size();
        const auto [ptr, ec] = std::from_chars(digits.data(), end, v);
        if (ec == std::errc::result_out_of_range) fail("coordinate " + quoted(t) + " is out of range");
        if (ec != std::errc() || ptr != end) fail("coordinate " + quoted(t) + " is not a number");
        if (!std::isfinite(v)) fail("coordinate " + quoted(t) + " is not a finite number");
        return v;
    }

    void vertex() {
        // x y z, then an optional weight or a colour (r g b, some tools add alpha).
        const std::size_t n = tokens_.size() - 1;
        if (n < 3 || n > 7) fail("v wants 3 coordinates (and at most 4 more numbers), got " + std::to_string(n));
        if (model_.vertices.size() >= limits_.max_vertices)
            fail("more than " + std::to_string(limits_.max_vertices) + " vertices");
        for (std::size_t i = 4; i <= n; ++i) number(tokens_[i]);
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

const std::int16_t kBlankCode = pair_code(' ', ' ');

// --- Fitting --------------------------------------------------------------------

struct Placement {
    std::array<long double, 3> scale{1, 1, 1};
    std::array<long double, 3> centre{0, 0, 0};  // subtracted before scaling
    std::array<long double, 3> target{0, 0, 0};  // added after
};

// Computed in long double, whose range holds any difference and product of
// doubles, so that no step overflows before the result is held to 16 bits.
Placement placement(const std::vector<std::array<long double, 3>>& points, const ImportOptions& o) {
    Placement p;
    if (o.fit) {
        std::array<long double, 3> lo{}, hi{};
        for (int a = 0; a < 3; ++a) {
            lo[a] = hi[a] = points.front()[a];
            for (const auto& q : points) {
                lo[a] = std::min(lo[a], q[a]);
                hi[a] = std::max(hi[a], q[a]);
            }
            p.centre[a] = (lo[a] + hi[a]) / 2;
        }
        const long double room_x = o.width * (1 - 2 * kImportMargin), room_y = o.height * (1 - 2 * kImportMargin);
        long double s = std::numeric_limits<long double>::infinity();
        if (hi[0] > lo[0]) s = std::min(s, room_x / (hi[0] - lo[0]));
        if (hi[1] > lo[1]) s = std::min(s, room_y / (hi[1] - lo[1]));
        if (std::isinf(s)) s = 1;  // no extent across the view: nothing to scale there
        const long double sz = hi[2] > lo[2] ? o.depth / (hi[2] - lo[2]) : 1;
        p.scale = {s, s, sz};
        if (o.scale) p.scale = {*o.scale, *o.scale, o.depth_given ? sz : *o.scale};
        p.target = {o.width / 2.0L, o.height / 2.0L, 0};
    } else if (o.scale) {
        p.scale = {*o.scale, *o.scale, *o.scale};
    }
    if (o.offset) p.target = {(*o.offset)[0], (*o.offset)[1], (*o.offset)[2]};
    return p;
}

std::int16_t to_coordinate(long double v) {
    if (std::isnan(v)) v = 0;
    return static_cast<std::int16_t>(std::lround(static_cast<double>(std::clamp(v, -32768.0L, 32767.0L))));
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
    // The figures by vertex numbers first; which vertices they use decides the names.
    struct Figure {
        std::int16_t kind;
        std::array<std::uint32_t, 3> v;
    };
    std::vector<Figure> figures;
    std::unordered_set<std::uint64_t> edges;  // drawn so far, either way round
    auto edge_key = [](std::uint32_t a, std::uint32_t b) {
        return (std::uint64_t{std::min(a, b)} << 32) | std::max(a, b);
    };
    for (const ObjModel::Element& e : model.elements) {
        const std::uint32_t* v = model.indices.data() + e.first;
        switch (e.type) {
        // Points and polylines are figures the file asks for one by one: each is
        // kept as written, so that an exported scene comes back whole.
        case ObjModel::Type::Points:
            for (std::uint32_t i = 0; i < e.count; ++i) figures.push_back({kDot, {v[i], 0, 0}});
            break;
        case ObjModel::Type::Line:
            for (std::uint32_t i = 0; i + 1 < e.count; ++i)
                if (v[i] != v[i + 1]) {
                    figures.push_back({kLine, {v[i], v[i + 1], 0}});
                    edges.insert(edge_key(v[i], v[i + 1]));
                }
            break;
        case ObjModel::Type::Face:
            if (!options.faces) {
                // A face's edges are shared with its neighbours: each is drawn once.
                for (std::uint32_t i = 0; i < e.count; ++i) {
                    const std::uint32_t a = v[i], b = v[(i + 1) % e.count];
                    if (a != b && edges.insert(edge_key(a, b)).second) figures.push_back({kLine, {a, b, 0}});
                }
                break;
            }
            for (std::uint32_t i = 1; i + 1 < e.count; ++i)
                if (v[0] != v[i] && v[i] != v[i + 1] && v[0] != v[i + 1])
                    figures.push_back({kTriangle, {v[0], v[i], v[i + 1]}});
            break;
        }
    }
    if (figures.empty())
        throw Error("the model has no point, line or face to import (" + std::to_string(model.vertices.size()) +
                    " vertices, " + std::to_string(model.elements.size()) + " elements)");

    // Used vertices in the order of the file, numbered as they will be named.
    constexpr std::uint32_t kUnused = UINT32_MAX;
    std::vector<std::uint32_t> number(model.vertices.size(), kUnused);
    for (const Figure& f : figures) {
        const int n = f.kind == kDot ? 1 : f.kind == kLine ? 2 : 3;
        for (int i = 0; i < n; ++i) number[f.v[static_cast<std::size_t>(i)]] = 0;
    }
    std::vector<std::array<long double, 3>> points;
    for (std::size_t i = 0; i < number.size(); ++i) {
        if (number[i] == kUnused) continue;
        number[i] = static_cast<std::uint32_t>(points.size());
        const auto& q = model.vertices[i];
        points.push_back({q[0], -static_cast<long double>(q[1]), -static_cast<long double>(q[2])});
    }
    if (points.size() > import_name_capacity())
        throw Error("the model uses " + std::to_string(points.size()) + " vertices, but only " +
                    std::to_string(import_name_capacity()) + " fit: points are named with two characters");

    const Placement p = placement(points, options);
    a_pole_s rows;
    rows.reserve(points.size() + figures.size());
    bool all_in_one = true;
    for (std::size_t k = 0; k < points.size(); ++k) {
        r_object o;
        o.time = options.time;
        o.kind = kNamedPoint;
        std::int16_t* xyz[3] = {&o.x1, &o.y1, &o.z1};
        for (int a = 0; a < 3; ++a) *xyz[a] = to_coordinate((points[k][a] - p.centre[a]) * p.scale[a] + p.target[a]);
        o.x2 = import_name_code(k);
        o.y2 = o.z2 = o.x3 = o.y3 = kBlankCode;
        if (k > 0 && (o.x1 != rows[0].x1 || o.y1 != rows[0].y1 || o.z1 != rows[0].z1)) all_in_one = false;
        rows.push_back(o);
    }
    if (points.size() > 1 && all_in_one)
        throw Error("all " + std::to_string(points.size()) + " vertices of the model land on one point (" +
                    std::to_string(rows[0].x1) + ", " + std::to_string(rows[0].y1) + ", " + std::to_string(rows[0].z1) +
                    ")");

    const auto pen = static_cast<std::int16_t>(options.pen);
    for (const Figure& f : figures) {
        r_object o;
        o.time = options.time;
        o.kind = f.kind;
        // Every name slot holds a name: blanks where the kind has no vertex, as the
        // table writes empty cells.
        std::int16_t* first[3] = {&o.x1, &o.x2, &o.x3};
        std::int16_t* rest[3][2] = {{&o.y1, &o.z1}, {&o.y2, &o.z2}, {&o.y3, &o.z3}};
        const int n = f.kind == kDot ? 1 : f.kind == kLine ? 2 : 3;
        for (int i = 0; i < 3; ++i) {
            *first[i] = i < n ? import_name_code(number[f.v[static_cast<std::size_t>(i)]]) : kBlankCode;
            *rest[i][0] = *rest[i][1] = kBlankCode;
        }
        // Negative line widths are dashed; a dot's size has no style.
        if (f.kind == kLine) o.z3 = static_cast<std::int16_t>(options.dashed ? -pen : pen);
        if (f.kind == kDot) o.z3 = pen;
        rows.push_back(o);
    }
    return rows;
}

}  // namespace derovar
