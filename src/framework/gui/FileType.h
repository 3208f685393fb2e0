#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fw {

// A kind of file the program names: for drops a window accepts and for save dialogs.
// Linux keeps no Mac type or creator; they are kept as given.
class FileType {
public:
  std::string Name;
  // Extensions with their dots, separated by ";" (".pdf"); empty admits every file.
  std::string Extensions;
  std::string MacType;
  std::string MacCreator;

  // Makes the type known under its name. A type registered twice counts once; another type
  // of the same name (in any case) takes the place of the one registered before.
  static void Register(const std::shared_ptr<FileType>& type);
  // The registered type of that name, compared without regard to case ("ALL" finds "All");
  // nullptr when there is none.
  static std::shared_ptr<FileType> Find(const std::string& name);
  // Forgets every registered type (the program's end, and tests).
  static void UnregisterAll();

  // Whether a file of that name is of this type: its extension, in any case, is one of the
  // list. Any file or folder when there are no extensions.
  bool Admits(const std::string& fileName) const;
  // The extensions as a list without dots ("pdf").
  std::vector<std::string> ExtensionList() const;
};

}  // namespace fw
