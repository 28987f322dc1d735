#include "core/stereo/obj_export.h"

#include "core/stereo/figures.h"

#include <map>
#include <tuple>

namespace derovar {

namespace {

using Key = std::tuple<std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t>;

// A label's text for a comment line: control characters would end the comment or
// the line, so they become '?'; trailing spaces are the table's padding.
std::string comment_text(const QString& text) {
    QString t = text;
    for (QChar& c : t)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0)) c = u'?';
    while (t.endsWith(u' ')) t.chop(1);
    return t.toStdString();
}

std::string name_text(std::int16_t a, std::int16_t b, std::int16_t c) {
    r_figure f;
    f.x2 = a, f.y2 = b, f.z2 = c;
    return comment_text(label_text(f).left(6));
}

}  // namespace

std::string scene_to_obj(const a_pole_s& objects) {
    std::string out = "# Derovar scene: x to the right, y up, z towards the viewer (the scene's x, -y, -z)\n";
    // The vertex of each point by its name and place: the render gives a figure's
    // vertex the place of one point of its name, and that point is found here.
    std::map<Key, std::size_t> vertex_of;
    std::size_t vertices = 0;
    for (const r_object& o : objects) {
        if (o.kind != kNamedPoint) continue;
        ++vertices;
        if (o.z3 != 0) {
            r_figure label;
            label.x2 = o.x2, label.y2 = o.y2, label.z2 = o.z2, label.x3 = o.x3, label.y3 = o.y3;
            out += "# label \"" + comment_text(label_text(label)) + "\" size " + std::to_string(o.z3) + " at vertex " +
                   std::to_string(vertices) + "\n";
        }
        out += "v " + std::to_string(o.x1) + " " + std::to_string(-o.y1) + " " + std::to_string(-o.z1) + "\n";
        vertex_of.emplace(Key{o.x2, o.y2, o.z2, o.x1, o.y1, o.z1}, vertices);
    }

    const figure_list figures = assemble_figures(objects);
    std::size_t next = 0;  // figures come one per figure row and one per label, in row order
    for (std::size_t row = 0; row < objects.size(); ++row) {
        const r_object& o = objects[row];
        if (o.kind == kNamedPoint) {
            if (o.z3 != 0) ++next;
            continue;
        }
        const r_figure& f = figures[next++];
        const std::string where = "# row " + std::to_string(row + 1) + ": ";
        if (o.kind != kDot && o.kind != kLine && o.kind != kTriangle) {
            out += where + "kind " + std::to_string(o.kind) + " is not drawn\n";
            continue;
        }
        if (o.kind != kTriangle && o.z3 == 0) {
            out += where + (o.kind == kDot ? "dot" : "line") + " of size 0 is not drawn\n";
            continue;
        }
        const int n = o.kind == kDot ? 1 : o.kind == kLine ? 2 : 3;
        const Key keys[3] = {{o.x1, o.y1, o.z1, f.x1, f.y1, f.z1},
                             {o.x2, o.y2, o.z2, f.x2, f.y2, f.z2},
                             {o.x3, o.y3, o.z3, f.x3, f.y3, f.z3}};
        std::string element = o.kind == kDot ? "p" : o.kind == kLine ? "l" : "f";
        bool found = true;
        for (int i = 0; i < n && found; ++i) {
            const auto it = vertex_of.find(keys[i]);
            if (it == vertex_of.end()) {
                const auto& k = keys[i];
                out += where + "no point named \"" + name_text(std::get<0>(k), std::get<1>(k), std::get<2>(k)) + "\"\n";
                found = false;
            } else {
                element += ' ';
                element += std::to_string(it->second);
            }
        }
        if (found) out += element + "\n";
    }
    return out;
}

}  // namespace derovar
