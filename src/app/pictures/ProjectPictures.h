#pragma once

#include <memory>

#include "framework/media/Picture.h"

// The fixed parts of every window's look, one accessor per file of the resource folder,
// each named like its file. The first call that finds a readable file keeps the picture
// for the rest of the run, so every caller shares one object and the file is read once;
// a missing or unreadable file answers nullptr, is not remembered, and is looked for again
// at the next call. Callers only draw these pictures; none of them draws into one.
namespace ProjectPictures {

// Every window's backdrop, also under the crop window's preview.
std::shared_ptr<fw::Picture> hinter();

// Main window: the empty page's title page and what sits on it.
std::shared_ptr<fw::Picture> titelbild();
std::shared_ptr<fw::Picture> Fliege();  // the one BMP: "Fliege.bmp"

// Main window toolbar: close lights, title, link strip, and the icons of New, PDF, Print
// and Help (each button's hover look is its icon stretched over the button).
std::shared_ptr<fw::Picture> ledA();
std::shared_ptr<fw::Picture> ledB();
std::shared_ptr<fw::Picture> titel1();
std::shared_ptr<fw::Picture> t3();
std::shared_ptr<fw::Picture> t4();
std::shared_ptr<fw::Picture> lo();
std::shared_ptr<fw::Picture> saveicon();
std::shared_ptr<fw::Picture> d2();
std::shared_ptr<fw::Picture> he1();

// Tool window: the icons laid over the picture thumbnails and the two icon buttons.
std::shared_ptr<fw::Picture> del1();
std::shared_ptr<fw::Picture> rotateR();
std::shared_ptr<fw::Picture> rotateL();
std::shared_ptr<fw::Picture> tex();
std::shared_ptr<fw::Picture> reg1();
std::shared_ptr<fw::Picture> cut1();
std::shared_ptr<fw::Picture> cut2();

// Colour window: slider track, knob, the four effect icons; undo is shared with the crop
// window.
std::shared_ptr<fw::Picture> regler1();
std::shared_ptr<fw::Picture> ledC();
std::shared_ptr<fw::Picture> ledC1();
std::shared_ptr<fw::Picture> ein1();
std::shared_ptr<fw::Picture> ein2();
std::shared_ptr<fw::Picture> ein3();
std::shared_ptr<fw::Picture> ein4();
std::shared_ptr<fw::Picture> undo();
std::shared_ptr<fw::Picture> undo1();

// Crop window: OK and the five handles, each in its normal and hover look.
std::shared_ptr<fw::Picture> ok();
std::shared_ptr<fw::Picture> ok1();
std::shared_ptr<fw::Picture> pl();
std::shared_ptr<fw::Picture> pl1();
std::shared_ptr<fw::Picture> po();
std::shared_ptr<fw::Picture> po1();
std::shared_ptr<fw::Picture> pr();
std::shared_ptr<fw::Picture> pr1();
std::shared_ptr<fw::Picture> pu();
std::shared_ptr<fw::Picture> pu1();
std::shared_ptr<fw::Picture> ver();
std::shared_ptr<fw::Picture> ver1();

// Empties every cache, so the next call of each accessor reads its file again. Only for
// the program's end (to let go of the pictures before the framework goes) and for tests;
// while the program runs, a loaded picture must stay the one object its callers share.
void ForgetAll();

}  // namespace ProjectPictures
