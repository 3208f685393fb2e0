#pragma once

#include <cstdint>

#include "framework/gui/Canvas.h"
#include "page/PageState.h"

// Deleting and turning store pictures of the main window (loesch, drehen_R, drehen_L), in
// the page's store folder, with its count and captions. n is a store file number: picture
// n + 1 of the page. A failure part-way never loses a picture: every other store file stays
// intact and consistently numbered.
class StoreEditing {
public:
  // A delete that empties the store hides the Print and New buttons.
  StoreEditing(PageState& page, fw::Canvas& drucken, fw::Canvas& loeschen)
      : mPage(page), mDrucken(drucken), mLoeschen(loeschen) {}

  // loesch: deletes file n, moves the later files and captions one place forward, z - 1.
  // A file n that is missing still has its place closed. One that cannot be removed (a
  // folder with entries) keeps everything as it was. A move that fails stops the moving:
  // the files behind keep their numbers and captions, the place it left gets an empty
  // caption, and z drops only when the last place of the page is the one left over.
  // Without a store folder, or where something else took its place, nothing happens.
  void Delete(int32_t n);
  // drehen_R / drehen_L: replaces file n by its picture turned 90 degrees. A file that
  // does not read as a picture, or a failed save, leaves the file as it was; a save the
  // system refused (a full disk, ...) is said.
  void TurnRight(int32_t n);
  void TurnLeft(int32_t n);

private:
  void turn(int32_t n, bool clockwise);
  // The move into place `place` failed: everything from there on stays where it is.
  void stopMoving(int32_t place);

  PageState& mPage;
  fw::Canvas& mDrucken;
  fw::Canvas& mLoeschen;
};
