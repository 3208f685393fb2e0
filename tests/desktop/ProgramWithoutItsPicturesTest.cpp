#include <gtest/gtest.h>

#include <QGuiApplication>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/StartedProgram.h"
#include "desktop/XActions.h"
#include "support/RunProgram.h"
#include "support/TemporaryDirectory.h"

// The program folder copied as a user copies it, bin/ without the Resources/ beside it, or
// with one short of a picture: without its interface pictures the program would open a blank
// window without a frame, one only Alt+F4 closes, and without one of them a window without
// that part. It says where it looked for them, or which one it could not draw, in a message
// and on its error output, opens no window but the message, and ends once the message is
// closed, with a code that says it failed.
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xactions::WaitUntil;
using xactions::Xdotool;

// The window manager names a window without a title after its program.
constexpr const char* kUntitled = "bildseite";

bool hasTheKeyboard(const std::string& window) {
  return testsupport::RunProgram("xdotool", {"getactivewindow"}).out == window + "\n";
}

const fs::path kCommittedPictures = fs::path(BILDSEITE_SOURCE_DIR) / "resources";

void copyCommittedPictures(const fs::path& resources) {
  fs::create_directories(resources);
  for (const auto& file : fs::directory_iterator(kCommittedPictures))
    fs::copy_file(file.path(), resources / file.path().filename());
}

struct FolderCase {
  const char* name;
  // Makes the copy's Resources folder, where there is one.
  void (*prepare)(const fs::path& resources);
  // What the start says after "Bildseite kann nicht starten: ", given the folder's path.
  std::string (*said)(const fs::path& resources);
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class ProgramWithoutItsPicturesTest : public testing::TestWithParam<FolderCase> {};

TEST_P(ProgramWithoutItsPicturesTest, SaysWhatIsMissingAndEndsOnceTheMessageIsClosed) {
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
      << "this test needs an X display with a window manager: run it through tests/desktop/under-window-manager.sh";
  testsupport::TemporaryDirectory copy;
  fs::create_directories(copy / "bin");
  for (const auto& file : fs::directory_iterator(fs::path(BILDSEITE_PROGRAM).parent_path()))
    fs::copy(file.path(), copy / "bin" / file.path().filename());
  GetParam().prepare(copy / "Resources");
  StartedProgram program({}, StartedProgram::Cores::kAll,
                         {.display = {}, .home = {}, .program = copy / "bin" / fs::path(BILDSEITE_PROGRAM).filename()});
  ASSERT_TRUE(program.Started());

  std::vector<std::string> windows;
  ASSERT_TRUE(WaitUntil([&] { return !(windows = program.VisibleWindows(kUntitled)).empty(); }, 20s))
      << "no window came: " << program.Output();
  ASSERT_EQ(windows.size(), 1u);
  const std::string said = "Bildseite kann nicht starten: " + GetParam().said(copy / "Resources");
  // On the error output before the message shows, so that a desktop's log has it.
  EXPECT_NE(program.Output().find(said), std::string::npos) << program.Output();
  ASSERT_TRUE(program.Running()) << "it ended before its message was read";

  Xdotool({"windowactivate", "--sync", windows.front()});
  ASSERT_TRUE(WaitUntil([&] { return hasTheKeyboard(windows.front()); }, 20s))
      << "the message did not get the keyboard";
  Xdotool({"key", "--clearmodifiers", "Return"});
  ASSERT_TRUE(WaitUntil([&] { return !program.Running(); }, 20s)) << "the program went on after its message";
  EXPECT_EQ(program.ExitCode(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, ProgramWithoutItsPicturesTest,
    testing::Values(
        FolderCase{"WithoutResources", [](const fs::path&) {},
                   [](const fs::path& resources) {
                     return "Der Ordner " + resources.string() + " mit den Bildern der Oberfläche fehlt.";
                   }},
        FolderCase{"WithAnEmptyResources", [](const fs::path& resources) { fs::create_directories(resources); },
                   [](const fs::path& resources) {
                     return "Das Bild " + (resources / "hinter.png").string() + " der Oberfläche fehlt.";
                   }},
        FolderCase{"WithoutTheCloseLight",
                   [](const fs::path& resources) {
                     copyCommittedPictures(resources);
                     fs::remove(resources / "ledB.png");
                   },
                   [](const fs::path& resources) {
                     return "Das Bild " + (resources / "ledB.png").string() + " der Oberfläche fehlt.";
                   }},
        FolderCase{"WithGarbageForAPicture",
                   [](const fs::path& resources) {
                     copyCommittedPictures(resources);
                     std::ofstream(resources / "undo.png", std::ios::binary | std::ios::trunc) << "kein Bild";
                   },
                   [](const fs::path& resources) {
                     return "Das Bild " + (resources / "undo.png").string() + " der Oberfläche lässt sich nicht lesen.";
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
