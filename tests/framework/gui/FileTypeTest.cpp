/*
 * Tests a registry of file types looked up by name, and how a type matches file names against its
 * extension list and splits that list. The registry is shared by the whole process, so the fixture
 * empties it before and after each registry test. The Admits and ExtensionList tests build types
 * without registering them, so they need no such care.
 */
#include "framework/gui/FileType.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using fw::FileType;

// Builds a type without registering it, so each test decides what Register sees.
std::shared_ptr<FileType> makeType(const std::string& name, const std::string& extensions) {
  auto type = std::make_shared<FileType>();
  type->Name = name;
  type->Extensions = extensions;
  return type;
}

class FileTypeRegistry : public testing::Test {
protected:
  // Without emptying the registry here, types left over from another test could answer Find in
  // this one.
  void SetUp() override { FileType::UnregisterAll(); }
  void TearDown() override { FileType::UnregisterAll(); }
};

TEST_F(FileTypeRegistry, FindComparesNamesWithoutRegardToCase) {
  auto all = makeType("All", "");
  auto pdf = makeType("application/pdf", ".pdf");
  FileType::Register(all);
  FileType::Register(pdf);
  struct Case {
    std::string name;
    std::shared_ptr<FileType> expected;
  };
  // Find matches only the whole name, with case ignored: a part of the name ("Al"), the bare
  // extension ("pdf") and the empty name find nothing.
  for (const Case& c : {Case{"All", all}, Case{"ALL", all}, Case{"all", all},
                        Case{"Application/PDF", pdf}, Case{"application/pdf", pdf},
                        Case{"pdf", nullptr}, Case{"", nullptr}, Case{"Al", nullptr}})
    EXPECT_EQ(FileType::Find(c.name), c.expected) << c.name;
}

TEST_F(FileTypeRegistry, RegisteringTwiceCountsOnceAndAnotherOfTheNameReplacesIt) {
  auto first = makeType("All", "");
  FileType::Register(first);
  FileType::Register(first);
  EXPECT_EQ(FileType::Find("All"), first);

  // A second type whose name differs only in case takes the first one's place, so Find under any
  // casing returns the newer one.
  auto second = makeType("ALL", ".jpg");
  FileType::Register(second);
  EXPECT_EQ(FileType::Find("all"), second);

  // Registering null leaves the registry as it was.
  FileType::Register(nullptr);
  EXPECT_EQ(FileType::Find("All"), second);
}

TEST_F(FileTypeRegistry, UnregisterAllForgetsEveryType) {
  FileType::Register(makeType("All", ""));
  FileType::Register(makeType("application/pdf", ".pdf"));
  FileType::UnregisterAll();
  EXPECT_EQ(FileType::Find("All"), nullptr);
  EXPECT_EQ(FileType::Find("application/pdf"), nullptr);
}

struct AdmitsCase {
  std::string extensions;
  std::string fileName;
  bool admitted;
};

void PrintTo(const AdmitsCase& c, std::ostream* out) {
  *out << "'" << c.extensions << "' and '" << c.fileName << "'";
}

class FileTypeAdmits : public testing::TestWithParam<AdmitsCase> {};

TEST_P(FileTypeAdmits, ByTheExtensionOfTheName) {
  const AdmitsCase& c = GetParam();
  EXPECT_EQ(makeType("t", c.extensions)->Admits(c.fileName), c.admitted)
      << testing::PrintToString(c);
}

// An empty extension list admits every name, even an empty one. Otherwise the name must end in one
// of the extensions, case ignored, with something before it: ".pdf" alone, "Seite." and "Seite.pd"
// are refused.
INSTANTIATE_TEST_SUITE_P(Names, FileTypeAdmits,
                         testing::Values(AdmitsCase{"", "photo.jpg", true},
                                         AdmitsCase{"", "folder", true},
                                         AdmitsCase{"", "", true},
                                         AdmitsCase{".pdf", "Seite.pdf", true},
                                         AdmitsCase{".pdf", "Seite.PDF", true},
                                         AdmitsCase{".PDF", "seite.pdf", true},
                                         AdmitsCase{".pdf", "Seite.pdf.txt", false},
                                         AdmitsCase{".pdf", "Seitepdf", false},
                                         AdmitsCase{".pdf", "Seite.", false},
                                         AdmitsCase{".pdf", ".pdf", false},
                                         AdmitsCase{".pdf", "Seite.pd", false},
                                         AdmitsCase{".jpg;.png", "b.png", true},
                                         AdmitsCase{".jpg;.png", "b.JPG", true},
                                         AdmitsCase{".jpg;.png", "b.gif", false}));

struct ListCase {
  std::string extensions;
  std::vector<std::string> list;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << "'" << c.extensions << "'"; }

class FileTypeExtensionList : public testing::TestWithParam<ListCase> {};

TEST_P(FileTypeExtensionList, WithoutDots) {
  EXPECT_EQ(makeType("t", GetParam().extensions)->ExtensionList(), GetParam().list);
}

// Entries are split at ";" and trimmed of spaces and a leading dot, empty entries are dropped, and
// case is kept: ".a;;.b;" gives "a" and "b".
INSTANTIATE_TEST_SUITE_P(Lists, FileTypeExtensionList,
                         testing::Values(ListCase{"", {}}, ListCase{".pdf", {"pdf"}},
                                         ListCase{"pdf", {"pdf"}},
                                         ListCase{".jpg;.PNG", {"jpg", "PNG"}},
                                         ListCase{".a;;.b;", {"a", "b"}},
                                         ListCase{" .tif ; .tga", {"tif", "tga"}}));

}  // namespace
