#include "page/ToolbarButtons.h"

#include "page/Window1.h"

// Placeholder until this class is written; every function does nothing yet.

void ToolbarButtons::PrintExit() {}

void ToolbarButtons::PrintUp() {}

void ToolbarButtons::PrintEnter() {}

void ToolbarButtons::PrintPaint(fw::Graphics& /*g*/) {}

void ToolbarButtons::CloseEnter() {}

void ToolbarButtons::CloseExit() {}

void ToolbarButtons::CloseUp() {}

void ToolbarButtons::NewUp() {}

void ToolbarButtons::NewEnter() {}

void ToolbarButtons::NewExit() {}

void ToolbarButtons::HelpExit() {}

void ToolbarButtons::HelpUp() {}

void ToolbarButtons::HelpEnter() {}

void ToolbarButtons::HelpPaint(fw::Graphics& /*g*/) {}

void ToolbarButtons::LinkEnter() {}

void ToolbarButtons::LinkExit() {}

void ToolbarButtons::LinkUp() {}

void ToolbarButtons::PDFEnter() {}

void ToolbarButtons::PDFExit() {}

void ToolbarButtons::PDFUp() {}

void ToolbarButtons::PDFPaint(fw::Graphics& /*g*/) {}

void ToolbarButtons::QuitTimer() {}
