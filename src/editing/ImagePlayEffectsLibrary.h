#pragma once

#include <cstdint>
#include <memory>

#include "framework/media/Picture.h"

// Colour effects that change a picture in place through its per-pixel surface. A nil
// picture, or one without pixels, is left alone; so is every picture for an amount of 0.
// Components that an effect takes past 0..255 are limited by fw::Color::RGB, each in its
// own channel; whatever a pixel holds beyond its colour (alpha) is never touched.
namespace ImagePlayEffectsLibrary {

// Moves each component away from the pixel's grey level (amount above 0) or towards it
// (below 0) by amount per cent of the distance; -100 is Greyscale.
void Saturation(const std::shared_ptr<fw::Picture>& picture, int32_t amount);

// Every pixel becomes the grey of the integer mean of its three components.
void Greyscale(const std::shared_ptr<fw::Picture>& picture);

// Adds amount to every component, limited to 0..255.
void Brightness(const std::shared_ptr<fw::Picture>& picture, int32_t amount);

// Scales every component's distance from centre by 1 + amount / 100, limited to 0..255.
void Contrast(const std::shared_ptr<fw::Picture>& picture, int32_t amount, int32_t centre);

// Turns the colour channels round, a whole turn being 300: at 100 (or -200) the new red is
// the old blue, green the old red and blue the old green; at 200 (or -100) red takes the
// old green, green the old blue and blue the old red; amounts between mix two channels.
void Hue(const std::shared_ptr<fw::Picture>& picture, int32_t amount);

}  // namespace ImagePlayEffectsLibrary
