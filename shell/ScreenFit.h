#pragma once
// Components that fit a picture to the device screen once, when their screen starts.

#include "platform/Elements.h"

namespace selva::shell {

// The horizontal scale that keeps a picture designed for workW x workH proportionate on a
// screen of width x height pixels, held within [scaleMin, scaleMax] (scaleMin wins if they cross).
float screenRatioScale(int width, int height, int workW, int workH, float scaleMin, float scaleMax);

class ScreenRatio : public platform::Component {
public:
    int workW = 800;
    int workH = 450;
    float scaleMin = 0.64f;
    float scaleMax = 1.15f;

    void bind(platform::Binder& b) override;
    void start() override;
};

// Stretches a sprite to the camera's full view height.
class HeightResize : public platform::Component {
public:
    void start() override { ResizeHeight(); }

private:
    void ResizeHeight();
};

// Stretches a sprite to the camera's full view width on this screen.
class WidthResize : public platform::Component {
public:
    void start() override { ResizeWidth(); }

private:
    void ResizeWidth();
};

}  // namespace selva::shell
