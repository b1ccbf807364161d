/*
 * Works out an object's localScale from the screen's aspect ratio, or from the sprite's size
 * against the orthographic camera's view, and sets it in start().
 */
#include "shell/ScreenFit.h"

#include "platform/Runtime.h"

namespace selva::shell {

float screenRatioScale(int width, int height, int workW, int workH, float scaleMin,
                       float scaleMax) {
    if (height <= 0 || workW == 0) return scaleMin;  // no screen yet: the narrowest fit is safe
    // The screen's aspect ratio divided by the design's: 1024x768 against 800x450 gives 1.333 *
    // 0.5625 = 0.75, and 1600x900 gives 1.
    float s = float(width) / float(height) * float(workH) / float(workW);
    if (s > scaleMax) s = scaleMax;
    if (s < scaleMin) s = scaleMin;
    return s;
}

void ScreenRatio::bind(platform::Binder& b) {
    b.field("workW", workW);
    b.field("workH", workH);
    b.field("scaleMin", scaleMin);
    b.field("scaleMax", scaleMax);
}

void ScreenRatio::start() {
    const float s = screenRatioScale(runtime().screenWidth(), runtime().screenHeight(), workW,
                                     workH, scaleMin, scaleMax);
    object().localScale = {s, 1.0f};
}

void HeightResize::ResizeHeight() {
    auto* sprite = object().get<platform::SpriteRenderer>();
    if (!sprite) return;
    // The scale goes back to 1 before bounds() is read, so the division starts from the unscaled
    // size.
    object().localScale = {1.0f, 1.0f};
    const float h = sprite->bounds().y;
    if (h > 0.0f) object().localScale.y = 2.0f * runtime().orthographicSize() / h;
}

void WidthResize::ResizeWidth() {
    auto* sprite = object().get<platform::SpriteRenderer>();
    if (!sprite) return;
    object().localScale = {1.0f, 1.0f};
    const float w = sprite->bounds().x;
    const int screenH = runtime().screenHeight();
    if (w <= 0.0f || screenH <= 0) return;
    // View height over pixel height is world units per pixel: size 5 on 1600x900 gives 10 / 900 *
    // 1600, about 17.8 units.
    const float visibleWidth =
        2.0f * runtime().orthographicSize() / float(screenH) * float(runtime().screenWidth());
    object().localScale.x = visibleWidth / w;
}

}  // namespace selva::shell
