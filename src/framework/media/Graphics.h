#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>

#include "framework/media/Color.h"

class QPainter;

namespace fw {

class Picture;

// A drawing context on a picture, on a canvas's layer, or, inside a Paint event, on the
// painter Qt hands the control. Drawing state (colour, text size, pen) belongs to this
// object. A Graphics holds no painter open between calls, so two of them on one target
// never disturb each other.
class Graphics {
public:
  // Draws into the image; changed (when given) runs after every drawing call.
  explicit Graphics(QImage& target, std::function<void()> changed = {});
  // Draws through a painter that is active for the duration of a Paint event.
  Graphics(QPainter& painter, int32_t width, int32_t height);

  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }

  Color ForeColor() const { return mForeColor; }
  void ForeColor(Color color) { mForeColor = color; }
  // The text size in pixels; 0 is the default size of 12.
  double TextSize() const { return mTextSize; }
  void TextSize(double pixels) { mTextSize = pixels; }
  // The font family; empty or "System" is the system's default font.
  const std::string& TextFont() const { return mTextFont; }
  void TextFont(const std::string& family) { mTextFont = family; }
  int32_t PenWidth() const { return mPenWidth; }
  void PenWidth(int32_t pixels) { mPenWidth = pixels; }
  int32_t PenHeight() const { return mPenHeight; }
  void PenHeight(int32_t pixels) { mPenHeight = pixels; }

  // Outlines the rectangle inside its bounds: the outline's pixels are those of the
  // rectangle's outer rows and columns (PenWidth wide, PenHeight high).
  void DrawRect(int32_t x, int32_t y, int32_t width, int32_t height);
  void FillRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // From the centre of pixel (x1, y1) to the centre of pixel (x2, y2), both included.
  void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  // The whole picture at its own size with its top left corner at (x, y). A null picture
  // draws nothing.
  void DrawPicture(const Picture* picture, int32_t x, int32_t y);
  // The source part stretched over the destination, smoothly resampled. A null picture
  // or an empty rectangle draws nothing.
  void DrawPicture(const Picture* picture, int32_t x, int32_t y, int32_t width, int32_t height,
                   int32_t sourceX, int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight);
  // One line of UTF-8 text, its baseline at y, in ForeColor, TextFont and TextSize.
  void DrawString(const std::string& text, int32_t x, int32_t y);
  // The width of the text as DrawString would draw it.
  int32_t StringWidth(const std::string& text) const;

private:
  template <class Draw>
  void paint(Draw&& draw);
  // The part of the rectangle inside the drawing area; empty when nothing of it shows.
  QRect visiblePart(int64_t x, int64_t y, int64_t width, int64_t height) const;

  QImage* mImage = nullptr;
  QPainter* mPainter = nullptr;
  std::function<void()> mChanged;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
  Color mForeColor;
  double mTextSize = 0;
  std::string mTextFont;
  int32_t mPenWidth = 1;
  int32_t mPenHeight = 1;
};

}  // namespace fw
