#include "page/PageOutput.h"

#include "page/Window1.h"

// Placeholder until this class is written; every function does nothing yet.

void PageOutput::Render() {}

void PageOutput::Print() {}

void PageOutput::SaveAsPDF(const std::shared_ptr<fw::Picture>& /*pic*/) {}
