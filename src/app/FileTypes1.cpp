/*
 * Keeps the program's two file types in pAll and pPdf. Initialise makes each through registered(),
 * which sets its name, extensions, Mac type and creator and registers it, and Release unregisters
 * every type and drops both pointers.
 */
#include "app/FileTypes1.h"

namespace FileTypes1 {

std::shared_ptr<fw::FileType> pAll;
std::shared_ptr<fw::FileType> pPdf;

namespace {

std::shared_ptr<fw::FileType> registered(const char* name, const char* extensions,
                                         const char* macType, const char* macCreator) {
  auto type = std::make_shared<fw::FileType>();
  type->Name = name;
  type->Extensions = extensions;
  type->MacType = macType;
  type->MacCreator = macCreator;
  fw::FileType::Register(type);
  return type;
}

}  // namespace

void Initialise() {
  pAll = registered("All", "", "", "");
  pPdf = registered("application/pdf", ".pdf", "PDF ", "prvw");
}

void Release() {
  fw::FileType::UnregisterAll();
  pAll.reset();
  pPdf.reset();
}

}  // namespace FileTypes1
