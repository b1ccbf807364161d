#pragma once
// The strict reading of a picture before anything draws it. The rasteriser inside SDL_image
// trusts its input: a gradient stretched over an endless shape or a coordinate of 1e38 sends
// it reading far outside its tables. So a picture is drawn only when it keeps to the small
// SVG our own pictures are written in, with every number in its form and range and every
// shape within reach of its view; anything else is refused with the reason and its line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Pictures.h"

namespace selva::platform {

// Bounds of what a picture may hold. Ours nest five deep, hold a few hundred elements and
// draw within their view; these leave them room and keep every sum finite in floats.
inline constexpr int kSvgMaxDepth = 32;
inline constexpr std::size_t kSvgMaxElements = 20000;
inline constexpr double kSvgMaxNumber = 100000;
// How far outside its view a shape may reach, in view sizes.
inline constexpr double kSvgReach = 4;

// The picture's size (as svgHeaderSize gives it) when the whole text is one the game can
// draw safely: well-formed XML without entities, declarations or text; only the elements
// and attributes below, each value in its form and range; fills naming gradients that exist;
// transforms and shapes that stay within reach of the view. Nothing, and `why`, otherwise.
//
//   svg (width height viewBox xmlns), g, defs, path (d), polyline (points),
//   rect (x y width height rx ry),
//   circle (cx cy r), ellipse (cx cy rx ry), linearGradient (id x1 y1 x2 y2 gradientUnits),
//   radialGradient (id cx cy r gradientUnits), stop (offset stop-color stop-opacity);
//   on g and the shapes: transform fill stroke fill-opacity stroke-opacity opacity
//   stroke-width stroke-linecap stroke-linejoin stroke-dasharray.
std::optional<SvgSize> checkSvg(std::string_view svg, std::string* why = nullptr);

}  // namespace selva::platform
