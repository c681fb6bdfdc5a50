// Stored images of the graphics state and bundle, pens, brushes, caps,
// joints, fill mode, raster operation, clips, the transform, colours and
// paints, and the display-list graphics.
#include "graphics/bitmap_imp.h"
#include "graphics/brush.h"
#include "graphics/clip.h"
#include "graphics/color_paint.h"
#include "graphics/figure_graphics.h"
#include "graphics/fill_mode.h"
#include "graphics/graphic_bundle.h"
#include "graphics/graphic_composite.h"
#include "graphics/huewise_attribute.h"
#include "graphics/line_attributes.h"
#include "graphics/path_graphic.h"
#include "graphics/point_list_graphic.h"
#include "graphics/pen.h"
#include "graphics/raster_operation.h"
#include "graphics/raster_paint.h"
#include "graphics/rendering_value_attribute.h"
#include "graphics/rgb_color.h"
#include "graphics/text_graphic.h"
#include "graphics/transform_attribute.h"
#include "framework/core/iterator.h"
#include "tests/winnt/stored_images.h"

namespace {

constexpr GRect kRect{1, 2, 3, 4};

GColorPaint* paint() {
    return pinned(new GColorPaint(pinned(new GRGBColor(1, 2, 3, 255))));
}

// A 2 x 1 image of 8-bit pixels 1 and 2.
GBitmap paintImage() {
    GBitmapDescription description;
    description.owned = 1;
    description.bits = new BYTE[2]{1, 2};
    description.byteCount = 2;
    description.bounds = {0, 0, 2, 1};
    description.bitsPerPixel = 8;
    GBitmap image(description);
    image.setStamp(kPinnedStamp);
    image.imp()->setStamp(kPinnedStamp);
    return image;
}

// A hatch paint over `paintImage`.
GRasterPaint* rasterPaint() {
    auto* paint = new GRasterPaint(paintImage(), 1, 0);
    paint->imp()->setStamp(kPinnedStamp);
    paint->setImplementationValue(7);
    return pinned(paint);
}

// The stored bitmap of `rasterPaint`, root and implementation.
#define PD_PAINT_BITMAP                                                   \
    "01000000 00000000 4D000000 01000000" /* bitmap: root, version 1 */   \
    "01 2802 01000000 00000000 4D000000"  /* implementation, class 552 */ \
    "01000000 01000000 02000000"          /* version 1, owned, 2 bytes */ \
    "0000 0000 0200 0100 08 01"                                           \
    "00000000 00000000 00000000"                                          \
    "01 0000 00000000 0000"                                               \
    "00000000 00000000"                                                   \
    "02000000 02000000 00000000"                                          \
    "00000000 00 00 00000000 00 00 00000000 00 00"                        \
    "00 01 02"                            /* no palette, the bits */

MPersistent* state() {
    auto* state = new GState(246);
    state->add(new GCap(0, 166));
    return pinned(state);
}

MPersistent* bundle() {
    auto* bundle = new GGraphicBundle();
    bundle->setPen(new GPen(3, nullptr, 0));
    return pinned(bundle);
}

MPersistent* dashedPen() {
    return pinned(new GDashedPen(new SHORT[2]{4, 2}, 2, 1, nullptr, 1, 160));
}

MPersistent* clipToPath() {
    auto* path = new GPathGraphic(nullptr, 0);
    return pinned(new GClipToPath(pinned(path), 1, 0, 177));
}

/// A point-list graphic built from these points, the caller's array copied.
template <class Graphic>
MPersistent* pointList(std::initializer_list<GPoint> points) {
    std::vector<GPoint> array(points);
    return pinned(new Graphic(GArrayHolder<GPoint>(array.data(), static_cast<DWORD>(array.size()), 1), nullptr, 0));
}

MPersistent* bitmap() {
    GBitmapDescription description;
    description.owned = 1;
    description.bits = new BYTE[2]{0xAB, 0xCD};
    description.byteCount = 2;
    description.bounds = {0, 0, 2, 1};
    description.bitsPerPixel = 8;
    return pinned(new GBitmapImp(description));
}

MPersistent* graphicComposite() {
    auto* composite = new GGraphicComposite(nullptr, 0);
    composite->add(pinned(new GRectangleGraphic(kRect, nullptr, 0)));
    return pinned(composite);
}

MPersistent* textGraphic() {
    auto* text = new GTextGraphic(nullptr, 0);
    text->add(pinned(new GRectangleGraphic(kRect, nullptr, 0)));
    return pinned(text);
}

MPersistent* closedPath() {
    auto* path = new GPathGraphic(nullptr, 0);
    path->setClosed();
    return pinned(path);
}

}  // namespace

std::vector<StoredImage> graphicsImages() {
    return {
        {"state", state,
         "01 F602"                      // class 758
         "01000000 F6000000 4D000000"   // root: id 246
         "01000000 01000000"            // attribute: version 1, modified 1
         "01000000 01000000"            // attribute composite: version 1, one child
         "01 2D01"                      //   class 301
         "01000000 A6000000 4D000000"   //   root: id 166
         "01000000 01000000"            //   attribute
         "01000000"                     //   rendering attribute: version 1
         "01000000 00000000"            //   version 1, cap 0 (round)
         "01000000"},                   // the state's own version 1
        {"graphic bundle", bundle,
         "01 6500"                      // class 101
         "01000000 F4000000 4D000000"   // root: id 244
         "01000000 01000000"
         "01000000 01000000"            // attribute composite: one part
         "01 C900"                      //   the pen, class 201
         "01000000 A0000000 4D000000"   //   root: part id 160
         "01000000 01000000 01000000"   //   attribute, rendering attribute
         "01000000 0300"                //   version 1, width 3
         "00"                           //   no paint
         "01000000"                     // state: version 1
         "01000000"},                   // bundle: version 1
        {"pen", [] { return pinned(new GPen(2, paint(), 160)); },
         "01 C900"                      // class 201
         "01000000 A0000000 4D000000"
         "01000000 01000000 01000000"   // attribute, rendering attribute
         "01000000 0200"                // version 1, width 2
         "01 9800"                      // the paint, class 152
         "01000000 00000000 4D000000"
         "01000000 01000000"            //   paint: version 1; colour paint: version 1
         "01 3500"                      //   the colour, class 53
         "01000000 00000000 4D000000"
         "01000000 01000000"            //   colour: version 1; RGB colour: version 1
         "01 02 03 FF"},                //   red, green, blue, alpha
        {"no pen", [] { return pinned(new GNoPen()); },
         "01 CA00"                      // class 202
         "01000000 00000000 4D000000"
         "01000000 01000000 01000000"
         "01000000 0000 00"             // pen: version 1, width 0, no paint
         "01000000"},                   // version 1
        {"dashed pen", dashedPen,
         "01 CB00"                      // class 203
         "01000000 A0000000 4D000000"
         "01000000 01000000 01000000"
         "01000000 0100 00"             // pen: width 1, no paint
         "01000000"                     // version 1
         "0100"                         // dash offset 1
         "02000000 0400 0200"},         // two dashes: 4, 2
        {"brush", [] { return pinned(new GBrush(nullptr, 154)); },
         "01 FB00"                      // class 251
         "01000000 9A000000 4D000000"   // root: id 154
         "01000000 01000000 01000000"
         "01000000 00"},                // version 1, no paint
        {"no brush", [] { return pinned(new GNoBrush()); },
         "01 FC00"                      // class 252
         "01000000 00000000 4D000000"
         "01000000 01000000 01000000"
         "01000000 00"                  // brush: version 1, no paint
         "01000000"},                   // version 1
        {"cap", [] { return pinned(new GCap(2, 166)); },
         "01 2D01"                      // class 301
         "01000000 A6000000 4D000000"
         "01000000 01000000 01000000"
         "01000000 02000000"},          // version 1, cap 2 (butt)
        {"joint", [] { return pinned(new GJoint(1, 172)); },
         "01 5F01"                      // class 351
         "01000000 AC000000 4D000000"   // root: id 172
         "01000000 01000000 01000000"
         "01000000 01000000"},          // version 1, joint 1 (round)
        {"miter joint", [] { return pinned(new GMiterJoint(10.0f, 172)); },
         "01 6001"                      // class 352
         "01000000 AC000000 4D000000"
         "01000000 01000000 01000000"
         "01000000 00000000"            // joint: version 1, joint 0 (miter)
         "01000000 00002041"},          // version 1, limit 10.0
        {"fill mode", [] { return pinned(new GFillMode(1, 182)); },
         "01 6600"                      // class 102
         "01000000 B6000000 4D000000"   // root: id 182
         "01000000 01000000 01000000"
         "01000000 01000000"},          // version 1, non-zero winding
        {"raster operation", [] { return pinned(new GRasterOperation(0xCC, 1, 183)); },
         "01 9101"                      // class 401
         "01000000 B7000000 4D000000"   // root: id 183
         "01000000 01000000 01000000"
         "01000000 CC00 01000000"},     // version 1, code 0xCC, kind 1
        {"RGB colour", [] { return pinned(new GRGBColor(1, 2, 3, 255)); },
         "01 3500"                      // class 53
         "01000000 00000000 4D000000"
         "01000000 01000000"            // colour: version 1; RGB colour: version 1
         "01 02 03 FF"},
        {"colour paint", [] { return paint(); },
         "01 9800"                      // class 152
         "01000000 00000000 4D000000"
         "01000000 01000000"            // paint: version 1; colour paint: version 1
         "01 3500 01000000 00000000 4D000000 01000000 01000000 01 02 03 FF"},
        {"raster paint", [] { return rasterPaint(); },
         "01 9900"                      // class 153
         "01000000 00000000 4D000000"
         "01000000 01000000"            // paint: version 1; raster paint: version 1
         "01 9A00 01000000 00000000 4D000000 01000000"  // implementation, class 154: version 1
         PD_PAINT_BITMAP
         "0700"                         // implementation value 7
         "01000000 01000000"},          // hatch flag 1, pattern-kind flag 1
        {"raster paint implementation",
         [] {
             auto* imp = new GRasterPaintImp(paintImage());
             imp->setValue(7);
             return pinned(imp);
         },
         "01 9A00 01000000 00000000 4D000000 01000000"
         PD_PAINT_BITMAP
         "0700"},
        {"transform",
         [] {
             auto* transform = new GTransformAttribute(90, {10, -20}, {1.5f, 2.0f});
             transform->setObjectId(103);
             return pinned(transform);
         },
         "01 6700"                      // class 103
         "01000000 67000000 4D000000"   // root: id 103
         "01000000 01000000"            // attribute (no rendering part)
         "01000000"                     // version 1
         "5A00 0A00 ECFF"               // rotation 90, offset 10, -20
         "0000C03F 00000040"},          // scale 1.5, 2.0
        {"colour map", [] { return pinned(new GColorMap(16, 0)); },
         "01 1703"                      // class 791
         "01000000 00000000 4D000000"
         "01000000 01000000 01000000"   // attribute, rendering attribute
         "01000000 10000000"},          // version 1, choice 16
        {"halftone", [] { return pinned(new GHalftone(41, 0)); },
         "01 1603"                      // class 790
         "01000000 00000000 4D000000 01000000 01000000 01000000"
         "01000000 29000000"},          // choice 41
        // The enhanced halftone shares 790 with the halftone in every search
        // and overlay, but is stored as 1790 so that a restore brings back
        // the class that was stored (one number for both would bring back
        // only one of them, calling the other's handler).
        {"enhanced halftone", [] { return pinned(new GHalftoneEnhanced(42, 0)); },
         "01 FE06"                      // class 1790
         "01000000 00000000 4D000000 01000000 01000000 01000000"
         "01000000 2A000000"},          // choice 42
        {"neutral grays", [] { return pinned(new GNeutralGrays(71, 0)); },
         "01 1E03"                      // class 798
         "01000000 00000000 4D000000 01000000 01000000 01000000"
         "01000000 47000000"},          // choice 71
        {"edge control", [] { return pinned(new GEdgeControl(94, 0)); },
         "01 1F03"                      // class 799
         "01000000 00000000 4D000000 01000000 01000000 01000000"
         "01000000 5E000000"},          // choice 94
        {"sRGB colour", [] { return pinned(new GSRGBColor(99, 0)); },
         "01 2003"                      // class 800
         "01000000 00000000 4D000000 01000000 01000000 01000000"
         "01000000 63000000"},          // choice 99
        {"huewise choices", [] { return pinned(new GHuewiseAttribute(10, {1, 2, 3, 4, 5, 6})); },
         "01 1803"                      // class 792
         "01000000 0A000000 4D000000"   // root: id 10
         "01000000 01000000"            // attribute (no rendering part)
         "01000000"                     // version 1
         "0100 0200"                    // text: colour map 1, halftone 2
         "0300 0400"                    // vector graphics: 3, 4
         "0500 0600"},                  // raster images: 5, 6
        {"enhanced huewise choices",
         [] { return pinned(new GHuewiseEnhancedAttribute(10, {1, 2, 3, 4, 5, 6, 7, 8})); },
         "01 1D03"                      // class 797
         "01000000 0A000000 4D000000"
         "01000000 01000000"            // attribute; the huewise part is not stored
         "01000000"                     // version 1
         "0100 0200 0300 0400 0500 0600"  // neutral grays and enhanced halftone per kind
         "0700 0800"},                  // edge control 7, sRGB colour 8
        {"clip to page", [] { return pinned(new GClipToPage()); },
         "01 F701"                      // class 503
         "01000000 B1000000 4D000000"   // root: id 177
         "01000000 01000000 01000000"
         "01000000 01000000 00000000"   // clip: version 1, fill rule 1, region 0
         "01000000"},                   // version 1
        {"clip to rectangles", [] { return pinned(new GClipToRectangle(kRect, 1, 0, 177)); },
         "01 F501"                      // class 501
         "01000000 B1000000 4D000000"
         "01000000 01000000 01000000"
         "01000000 00000000 01000000"   // clip: fill rule 0, region 1
         "01000000"                     // version 1
         "01000000 0100 0200 0300 0400"},  // one rectangle: left 1, top 2, right 3, bottom 4
        {"clip to one rectangle", [] { return pinned(new GClipToSingleRectangle(kRect, 1, 0, 177)); },
         "01 F801"                      // class 504
         "01000000 B1000000 4D000000"
         "01000000 01000000 01000000"
         "01000000 00000000 01000000"
         "01000000"                     // version 1
         "0100 0200 0300 0400"},
        {"clip to path", clipToPath,
         "01 F601"                      // class 502
         "01000000 B1000000 4D000000"
         "01000000 01000000 01000000"
         "01000000 00000000 01000000"
         "01000000"                     // version 1
         "01 5B02"                      // the path, class 603
         "01000000 00000000 4D000000"
         "01000000 00"                  //   command: version 1, no bundle
         "01000000"                     //   graphic: version 1
         "01000000"                     //   graphic composite: version 1
         "01 F002 01000000 00000000 ........ 01000000 00000000"  //   no parts
         "01000000 00000000"},          //   path: version 1, not closed
        {"bitmap", bitmap,
         "01 2802"                      // class 552
         "01000000 00000000 4D000000"
         "01000000"                     // version 1
         "01000000 02000000"            // owned, 2 bytes
         "0000 0000 0200 0100"          // bounds (0, 0, 2, 1)
         "08 01"                        // 8 bits per pixel, one plane
         "00000000 00000000 00000000"   // colour order, compression, bottom-up
         "01"                           // row alignment 1
         "0000 00000000 0000"           // rows per segment, extra, segment step
         "00000000 00000000"            // decoded size, not yet valid
         "02000000 02000000"            // stride 2, row bytes 2
         "00000000"                     // no masks given
         "00000000 00 00 00000000 00 00 00000000 00 00"  // red, green, blue: mask, shift, bit count
         "00"                           // no palette
         "AB CD"},                      // the bits
        {"graphic composite", graphicComposite,
         "01 5F02"                      // class 607
         "01000000 00000000 4D000000"
         "01000000 00"                  // command: version 1, no bundle
         "01000000"                     // graphic: version 1
         "01000000"                     // version 1
         "01 F002 01000000 00000000 ........ 01000000 01000000"  // the parts: one
         "01 9302"                      //   rectangle, class 659
         "01000000 00000000 4D000000 01000000 00 01000000"
         "01000000 02000000"            //   point list: version 1, arc direction 2
         "00000000"                     //   no points
         "01000000 0100 0200 0300 0400" //   box valid: (1, 2, 3, 4)
         "0000 0000 0000 0000 0000 0000"
         "01000000"},                   //   rectangle: version 1
        {"text graphic", textGraphic,
         "01 2103"                      // class 801
         "01000000 00000000 4D000000"
         "01000000 00"                  // command: version 1, no bundle
         "01000000"                     // graphic: version 1
         "01000000"                     // graphic composite: version 1
         "01 F002 01000000 00000000 ........ 01000000 01000000"  // the parts: one
         "01 9302"                      //   rectangle, class 659
         "01000000 00000000 4D000000 01000000 00 01000000"
         "01000000 02000000"            //   point list: version 1, arc direction 2
         "00000000"                     //   no points
         "01000000 0100 0200 0300 0400" //   box valid: (1, 2, 3, 4)
         "0000 0000 0000 0000 0000 0000"
         "01000000"                     //   rectangle: version 1
         "01000000"},                   // text graphic: version 1
        {"path", closedPath,
         "01 5B02"                      // class 603
         "01000000 00000000 4D000000 01000000 00 01000000 01000000"
         "01 F002 01000000 00000000 ........ 01000000 00000000"
         "01000000 01000000"},          // version 1, closed
        {"rectangle", [] { return pinned(new GRectangleGraphic(kRect, nullptr, 0)); },
         "01 9302"                      // class 659
         "01000000 00000000 4D000000"
         "01000000 00"                  // command: version 1, no bundle
         "01000000"                     // graphic: version 1
         "01000000 02000000 00000000"   // point list: version 1, arc direction 2, no points
         "01000000 0100 0200 0300 0400" // box valid
         "0000 0000 0000 0000 0000 0000"  // start, end, corner
         "01000000"},                   // version 1
        {"ellipse", [] { return pinned(new GEllipseGraphic(kRect, 1, nullptr, 0)); },
         "01 8F02"                      // class 655
         "01000000 00000000 4D000000 01000000 00 01000000"
         "01000000 01000000 00000000"   // arc direction 1
         "01000000 0100 0200 0300 0400"
         "0000 0000 0000 0000 0000 0000"
         "01000000"},
        {"polygon", [] { return pointList<GPolygonGraphic>({{1, 2}, {3, 4}, {5, 6}}); },
         "01 9102"                      // class 657
         "01000000 00000000 4D000000 01000000 00 01000000"
         "01000000 02000000"
         "04000000 0500 0600 0100 0200 0300 0400 0500 0600"  // closed: starts at the last vertex
         "00000000 0000 0000 0000 0000" // box not computed
         "0000 0000 0000 0000 0000 0000"
         "01000000"},
        {"polyline", [] { return pointList<GPolyLineGraphic>({{1, 2}, {3, 4}}); },
         "01 9202"                      // class 658
         "01000000 00000000 4D000000 01000000 00 01000000"
         "01000000 02000000"
         "01000000 0300 0400"           // the first point became the start point
         "00000000 0000 0000 0000 0000"
         "0100 0200 0000 0000 0000 0000"  // start (1, 2)
         "01000000"},
        {"polybezier", [] { return pointList<GPolyBezierGraphic>({{1, 2}, {3, 4}, {5, 6}, {7, 8}}); },
         "01 8D02"                      // class 653
         "01000000 00000000 4D000000 01000000 00 01000000"
         "01000000 02000000"
         "03000000 0300 0400 0500 0600 0700 0800"
         "00000000 0000 0000 0000 0000"
         "0100 0200 0000 0000 0000 0000"
         "01000000"},
        {"polyline to", [] { return pointList<GPolyLineToGraphic>({{3, 4}}); },
         "01 9702"                      // class 663
         "01000000 00000000 4D000000 01000000 00 01000000"
         "01000000 02000000"
         "01000000 0300 0400"
         "00000000 0000 0000 0000 0000"
         "0000 0000 0000 0000 0000 0000"
         "01000000"},
        {"polybezier to", [] { return pointList<GPolyBezierToGraphic>({{3, 4}, {5, 6}, {7, 8}}); },
         "01 9602"                      // class 662
         "01000000 00000000 4D000000 01000000 00 01000000"
         "01000000 02000000"
         "03000000 0300 0400 0500 0600 0700 0800"
         "00000000 0000 0000 0000 0000"
         "0000 0000 0000 0000 0000 0000"
         "01000000"},
    };
}
