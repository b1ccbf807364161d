/*
 * Centres the design area in a drawable at one scale, and maps rectangles out to pixels and
 * pointer positions back in.
 */
#include "platform/sdl/Letterbox.h"

#include <algorithm>

namespace selva::platform {

Letterbox Letterbox::fit(int drawableWidth, int drawableHeight) {
    Letterbox box;
    // The default scale of 1 is returned, so toDesignX and toDesignY never divide by zero.
    if (drawableWidth <= 0 || drawableHeight <= 0) return box;  // minimised: nothing to fit
    const float w = float(drawableWidth), h = float(drawableHeight);
    // The tighter side decides: a 1000 x 450 drawable gives min(1.25, 1) = 1, hence offsetX 100
    // and offsetY 0.
    box.scale = std::min(w / kDesignWidth, h / kDesignHeight);
    box.offsetX = (w - kDesignWidth * box.scale) * 0.5f;
    box.offsetY = (h - kDesignHeight * box.scale) * 0.5f;
    return box;
}

RectF Letterbox::toPixels(const RectF& design) const {
    return {offsetX + design.x * scale, offsetY + design.y * scale, design.w * scale,
            design.h * scale};
}

PointF windowToDesign(float windowX, float windowY, int windowWidth, int windowHeight,
                      int drawableWidth, int drawableHeight) {
    const float sx = windowWidth > 0 ? float(drawableWidth) / float(windowWidth) : 1.0f;
    const float sy = windowHeight > 0 ? float(drawableHeight) / float(windowHeight) : 1.0f;
    const Letterbox box = Letterbox::fit(drawableWidth, drawableHeight);
    return {box.toDesignX(windowX * sx), box.toDesignY(windowY * sy)};
}

}  // namespace selva::platform
