#include "core/stereo/obj_export.h"

#include "core/files/obj_model.h"
#include "core/stereo/render.h"
#include "support/example_viewer.h"
#include "support/scene_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace derovar;

namespace {

using support::kBlank;
using support::point;

r_object line(const support::PointName& a, const support::PointName& b, int size = 1) {
    return support::line(a, b, size, kBlank);
}

TEST(ObjExport, PointsAreVerticesUpsideUpAndFiguresTheirElements) {
    const a_pole_s scene = {
        point("A", 10, 20, 30),
        support::label("B", -5, 0, 7, 12, "xy"),
        point("C", 1, 1, 1),
        line("A", "C", 2),
        support::dot("B", 3, kBlank),
        support::triangle("A", "B", "C"),
        line("A", "Z"),
        line("A", "C", 0),
        support::figure(5, "A", "B", "C"),
    };
    EXPECT_EQ(scene_to_obj(scene),
              "# Derovar scene: x to the right, y up, z towards the viewer (the scene's x, -y, -z)\n"
              "v 10 -20 -30\n"
              "# label \"B     xy\" size 12 at vertex 2\n"
              "v -5 0 -7\n"
              "v 1 -1 -1\n"
              "l 1 3\n"
              "p 2\n"
              "f 1 2 3\n"
              "# row 7: no point named \"Z\"\n"
              "# row 8: line of size 0 is not drawn\n"
              "# row 9: kind 5 is not drawn\n");
}

TEST(ObjExport, TakesThePointTheRenderTakesAmongPointsOfOneName) {
    // The render lets a later "P" replace one with a zero coordinate, and stops at
    // the first "Q" with none.
    const a_pole_s scene = {point("P", 0, 5, 5), point("Q", 7, 7, 7), point("P", 3, 3, 3), point("Q", 9, 9, 9),
                            line("P", "Q")};
    EXPECT_NE(scene_to_obj(scene).find("\nl 3 2\n"), std::string::npos) << scene_to_obj(scene);
}

// The figures as the render assembles them, labels left out: what must survive a
// round trip, whatever the points are called.
figure_list drawn(const a_pole_s& scene) {
    figure_list f = assemble_figures(scene);
    std::erase_if(f, [](const r_figure& g) { return g.kind == kNamedPoint; });
    return f;
}

TEST(ObjExport, ImportWithoutFittingGivesBackTheSameFiguresAtTheSamePlaces) {
    const a_pole_s scene = {
        point("a", 0, 0, 0),
        point("b", 100, -50, 20),
        point("c", -32768, -32768, -32768),
        point("d", 32767, 32767, 32767),
        support::label("e", 5, 6, 7, 9, "lbl"),
        point("f", 1, 2, 3),
        line("a", "b"),
        line("c", "d"),
        support::triangle("a", "b", "c"),
        support::triangle("e", "d", "b"),
        support::dot("f", 1, kBlank),
        line("b", "a"),
    };
    ImportOptions o;
    o.fit = false;
    o.faces = true;
    const a_pole_s back = obj_to_scene(parse_obj(scene_to_obj(scene)), o);
    EXPECT_EQ(drawn(back), drawn(scene));
}

// A cube of side 2 fitted into the design view: the scale is 113.2 (226.4 rows for
// 2 units), around (172.5, 141.5), depth +-113 in proportion; and the same cube typed by hand,
// other names, other row order, each edge drawn in the direction the import gives it.
TEST(ObjImportRender, FittedCubeRendersAsTheCubeTypedByHand) {
    const char* cube =
        "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
        "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
    const a_pole_s imported = obj_to_scene(parse_obj(cube), {});
    const a_pole_s typed = {
        line("br", "BR"),           line("BL", "bl"),           line("tr", "TR"),
        line("tl", "TL"),           line("bl", "br"),           line("br", "tr"),
        line("tr", "tl"),           line("tl", "bl"),           line("BL", "BR"),
        line("BR", "TR"),           line("TR", "TL"),           line("TL", "BL"),
        point("bl", 59, 255, 113),  point("br", 286, 255, 113), point("tr", 286, 28, 113),
        point("tl", 59, 28, 113),   point("BL", 59, 255, -113), point("BR", 286, 255, -113),
        point("TR", 286, 28, -113), point("TL", 59, 28, -113),
    };
    for (const bool depth_coded : {true, false}) {
        RenderOptions ro;
        ro.viewer = support::example_viewer();
        ro.depth_coded = depth_coded;
        RenderProgress quiet;
        const RenderResult a = render_scene(imported, ro, quiet);
        const RenderResult b = render_scene(typed, ro, quiet);
        EXPECT_TRUE(a.anaglyph == b.anaglyph) << depth_coded;
        EXPECT_TRUE(a.left == b.left) << depth_coded;
        EXPECT_TRUE(a.right == b.right) << depth_coded;
        EXPECT_TRUE(a.flat == b.flat) << depth_coded;
        EXPECT_TRUE(a.depth_map == b.depth_map) << depth_coded;
        // Not two empty pictures: the cube's top left edges meet there, in black.
        EXPECT_EQ(b.flat.pixel(59, 28), 0) << depth_coded;
    }
}

}  // namespace
