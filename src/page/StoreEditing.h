#pragma once

#include <cstdint>

class Window1;

// Deleting and turning store pictures of the main window (loesch, drehen_R, drehen_L).
// n is a store file number: picture n + 1 of the page. A failure part-way never loses a
// picture: every other store file stays intact and consistently numbered.
class StoreEditing {
public:
  explicit StoreEditing(Window1& window) : mWindow(window) {}

  // loesch: deletes file n, moves the later files and captions one place forward, z - 1.
  void Delete(int32_t n);
  // drehen_R / drehen_L: replaces file n by its picture turned 90 degrees.
  void TurnRight(int32_t n);
  void TurnLeft(int32_t n);

private:
  Window1& mWindow;
};
