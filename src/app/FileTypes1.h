#pragma once

#include <memory>

#include "framework/gui/FileType.h"

// The program's two file types: "All" admits every dropped file and folder, the main
// window accepts drops under it; "application/pdf" gives the PDF save dialog its ".pdf".
namespace FileTypes1 {

extern std::shared_ptr<fw::FileType> pAll;
extern std::shared_ptr<fw::FileType> pPdf;

// Defines and registers both, "All" first.
void Initialise();
// Forgets both at the program's end.
void Release();

}  // namespace FileTypes1
