#pragma once
// Fitting the 800 x 450 design into any drawable: one uniform scale, black bars on the long
// side. Pure arithmetic, so the mapping is tested without a window.

#include "platform/Backend.h"

namespace selva::platform {

struct Letterbox {
    float scale = 1.0f;    // drawable pixels per design pixel
    float offsetX = 0.0f;  // left bar width, drawable pixels
    float offsetY = 0.0f;  // top bar height, drawable pixels

    // The largest 16:9 area centred in a drawable of w x h pixels.
    static Letterbox fit(int drawableWidth, int drawableHeight);

    RectF toPixels(const RectF& design) const;
    float toDesignX(float pixelX) const { return (pixelX - offsetX) / scale; }
    float toDesignY(float pixelY) const { return (pixelY - offsetY) / scale; }
};

// Window coordinates (points, as the OS reports the pointer) to design pixels. With HiDPI the
// drawable has more pixels than the window has points, so the pointer is scaled up first.
struct PointF {
    float x = 0.0f, y = 0.0f;
};
PointF windowToDesign(float windowX, float windowY, int windowWidth, int windowHeight,
                      int drawableWidth, int drawableHeight);

}  // namespace selva::platform
