// SPDX-License-Identifier: MIT
#pragma once

#include "gfx/bitmap.h"
#include "gfx/gfx_types.h"

#include <cairo.h>

#include <memory>
#include <span>

namespace vitrelle {

// A fill for rectangles and glyphs: one colour, a linear two-colour gradient or a tiled picture.
// The pattern lies in the drawing frame in effect when the brush is used; its own transform
// (line or texture transform) is applied before that frame's.
class CVLBrush {
public:
    enum class Kind { Solid, LinearGradient, Texture };
    enum class GradientMode { Horizontal = 0, Vertical = 1 };

    // A solid transparent brush.
    CVLBrush();

    static CVLBrush Solid(ARGB color);
    // `first` lies on the left edge (horizontal) or top edge (vertical) of `rect`, `second` on
    // the opposite edge; beyond the rectangle the gradient repeats.
    static CVLBrush LinearGradient(CVLRectF rect, ARGB first, ARGB second, GradientMode mode);
    struct GradientStop {
        double offset;  // 0 to 1 along the line, never decreasing
        ARGB color;
    };
    // From `start` to `end` through the stops; beyond the ends the end colours go on.
    static CVLBrush LinearGradient(CVLPointF start, CVLPointF end, std::span<const GradientStop> stops);
    // The bitmap repeated endlessly from the origin of the brush frame. The brush keeps a
    // reference to the bitmap.
    static CVLBrush Texture(std::shared_ptr<CVLBitmap> image);

    Kind GetKind() const { return kind_; }
    bool IsValid() const { return pattern_ != nullptr; }

    // Transform operations, each applied to pattern points before the current transform.
    void TranslateTransform(float dx, float dy);
    void ScaleTransform(float sx, float sy);

    // For the graphics layer: the pattern with its matrix set from the brush transform.
    cairo_pattern_t* Pattern() const;

private:
    explicit CVLBrush(Kind kind);

    Kind kind_ = Kind::Solid;
    std::shared_ptr<cairo_pattern_t> pattern_;
    std::shared_ptr<CVLBitmap> image_;
    cairo_matrix_t brushToFrame_{};
};

}  // namespace vitrelle
