#pragma once

#include <memory>
#include <utility>

#include "framework/media/HelperFault.h"

namespace fw {

class Picture;

// What a picture helper made of an outside file: a picture, or none (the file is no
// picture, breaks a limit, or brought its helper down); or, with a Fault, no answer about
// the file at all, as no helper could be had for it.
struct PictureAnswer {
  // None where the file is no picture, and with every Fault.
  std::shared_ptr<Picture> Fitted;
  HelperFault Fault = HelperFault::None;

  static PictureAnswer Of(std::shared_ptr<Picture> picture) { return {std::move(picture), HelperFault::None}; }
  static PictureAnswer Without(HelperFault fault) { return {nullptr, fault}; }
};

}  // namespace fw
