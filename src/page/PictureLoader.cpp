#include "page/PictureLoader.h"

#include "page/Window1.h"

// Placeholder until this class is written; every function does nothing yet.

void PictureLoader::Drop(fw::DragItem& /*item*/) {}

void PictureLoader::Load() {}

void PictureLoader::Bar(int32_t /*total*/, int32_t /*i*/) {}
