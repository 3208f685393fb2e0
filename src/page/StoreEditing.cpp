#include "page/StoreEditing.h"

#include "page/Window1.h"

// Placeholder until this class is written; every function does nothing yet.

void StoreEditing::Delete(int32_t /*n*/) {}

void StoreEditing::TurnRight(int32_t /*n*/) {}

void StoreEditing::TurnLeft(int32_t /*n*/) {}
