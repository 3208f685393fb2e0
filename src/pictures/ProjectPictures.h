#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "framework/media/Picture.h"

// The fixed parts of every window's look, one accessor per file of the resource folder,
// each named like its file. The first call that finds a readable file keeps the picture
// for the rest of the run, so every caller shares one object and the file is read once;
// a missing or unreadable file answers nullptr, is not remembered, and is looked for again
// at the next call. Callers only draw these pictures; none of them draws into one.
namespace ProjectPictures {

// A file name as a template argument, so that each picture's accessor is a function of
// its own, made from one line of the table below.
template <size_t N>
struct FileName {
  char text[N];
  // Implicit, so that a string literal names the file.
  constexpr FileName(const char (&name)[N]) {
    for (size_t i = 0; i < N; ++i) text[i] = name[i];
  }
};

// Every picture the program draws, by its file in the resource folder: the start reads each
// of them before it opens a window (FirstUnavailable), and an accessor below names only a
// file of this list, so what the start finds whole is what the windows draw.
inline constexpr std::array<std::string_view, 40> kFiles = {
    "hinter.png", "titelbild.png", "Fliege.bmp", "ledA.png", "ledB.png", "titel1.png", "t3.png", "t4.png",
    "lo.png", "saveicon.png", "d2.png", "he1.png", "del1.png", "rotateR.png", "rotateL.png", "tex.png",
    "reg1.png", "cut1.png", "cut2.png", "regler1.png", "ledC.png", "ledC1.png", "ein1.png", "ein2.png",
    "ein3.png", "ein4.png", "undo.png", "undo1.png", "ok.png", "ok1.png", "pl.png", "pl1.png", "po.png",
    "po1.png", "pr.png", "pr1.png", "pu.png", "pu1.png", "ver.png", "ver1.png",
};

constexpr bool Listed(std::string_view fileName) {
  return std::find(kFiles.begin(), kFiles.end(), fileName) != kFiles.end();
}

// The picture of the file in the resource folder, kept after its first successful read.
std::shared_ptr<fw::Picture> Load(std::string_view fileName);

template <FileName kFile>
std::shared_ptr<fw::Picture> InterfacePicture() {
  static_assert(Listed(kFile.text), "an interface picture the start does not read: list it in kFiles");
  return Load(kFile.text);
}

// A picture of the list that cannot be drawn: its file, and whether it is missing or is
// there but gives no picture (no rights to read it, cut short, not a picture).
struct Unavailable {
  std::filesystem::path file;
  bool missing = false;
};

// Reads every picture of kFiles in its order, each kept as its accessor keeps it, and answers
// the first one that cannot be drawn; none where every one reads. For the start, which only
// asks where the resource folder is there.
std::optional<Unavailable> FirstUnavailable();

// Every window's backdrop, also under the crop window's preview.
inline constexpr auto& hinter = InterfacePicture<"hinter.png">;

// Main window: the empty page's title page and what sits on it.
inline constexpr auto& titelbild = InterfacePicture<"titelbild.png">;
inline constexpr auto& Fliege = InterfacePicture<"Fliege.bmp">;  // the one BMP

// Main window toolbar: close lights, title, link strip, and the icons of New, PDF, Print
// and Help (each button's hover look is its icon stretched over the button).
inline constexpr auto& ledA = InterfacePicture<"ledA.png">;
inline constexpr auto& ledB = InterfacePicture<"ledB.png">;
inline constexpr auto& titel1 = InterfacePicture<"titel1.png">;
inline constexpr auto& t3 = InterfacePicture<"t3.png">;
inline constexpr auto& t4 = InterfacePicture<"t4.png">;
inline constexpr auto& lo = InterfacePicture<"lo.png">;
inline constexpr auto& saveicon = InterfacePicture<"saveicon.png">;
inline constexpr auto& d2 = InterfacePicture<"d2.png">;
inline constexpr auto& he1 = InterfacePicture<"he1.png">;

// Tool window: the icons laid over the picture thumbnails and the two icon buttons.
inline constexpr auto& del1 = InterfacePicture<"del1.png">;
inline constexpr auto& rotateR = InterfacePicture<"rotateR.png">;
inline constexpr auto& rotateL = InterfacePicture<"rotateL.png">;
inline constexpr auto& tex = InterfacePicture<"tex.png">;
inline constexpr auto& reg1 = InterfacePicture<"reg1.png">;
inline constexpr auto& cut1 = InterfacePicture<"cut1.png">;
inline constexpr auto& cut2 = InterfacePicture<"cut2.png">;

// Colour window: slider track, knob, the four effect icons; undo is shared with the crop
// window.
inline constexpr auto& regler1 = InterfacePicture<"regler1.png">;
inline constexpr auto& ledC = InterfacePicture<"ledC.png">;
inline constexpr auto& ledC1 = InterfacePicture<"ledC1.png">;
inline constexpr auto& ein1 = InterfacePicture<"ein1.png">;
inline constexpr auto& ein2 = InterfacePicture<"ein2.png">;
inline constexpr auto& ein3 = InterfacePicture<"ein3.png">;
inline constexpr auto& ein4 = InterfacePicture<"ein4.png">;
inline constexpr auto& undo = InterfacePicture<"undo.png">;
inline constexpr auto& undo1 = InterfacePicture<"undo1.png">;

// Crop window: OK and the five handles, each in its normal and hover look.
inline constexpr auto& ok = InterfacePicture<"ok.png">;
inline constexpr auto& ok1 = InterfacePicture<"ok1.png">;
inline constexpr auto& pl = InterfacePicture<"pl.png">;
inline constexpr auto& pl1 = InterfacePicture<"pl1.png">;
inline constexpr auto& po = InterfacePicture<"po.png">;
inline constexpr auto& po1 = InterfacePicture<"po1.png">;
inline constexpr auto& pr = InterfacePicture<"pr.png">;
inline constexpr auto& pr1 = InterfacePicture<"pr1.png">;
inline constexpr auto& pu = InterfacePicture<"pu.png">;
inline constexpr auto& pu1 = InterfacePicture<"pu1.png">;
inline constexpr auto& ver = InterfacePicture<"ver.png">;
inline constexpr auto& ver1 = InterfacePicture<"ver1.png">;

// Empties every cache, so the next call of each accessor reads its file again. Only for
// the program's end (to let go of the pictures before the framework goes) and for tests;
// while the program runs, a loaded picture must stay the one object its callers share.
void ForgetAll();

}  // namespace ProjectPictures
