#include "page/PageRenderer.h"

#include "page/Window1.h"

// Placeholder until this class is written; every function does nothing yet.

void PageRenderer::Render() {}

void PageRenderer::DrawNewButton() {}
