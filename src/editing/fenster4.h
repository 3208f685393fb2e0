#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/gui/Canvas.h"
#include "framework/gui/Window.h"
#include "framework/media/Graphics.h"
#include "framework/media/Picture.h"

// The colour-adjustment window: four sliders (brightness, contrast, saturation, hue) whose
// knobs preview their effect on the picture under edit while they are dragged, an undo
// button, and the commit of all four amounts to the stored picture when the pointer leaves
// the window. There is one, reached through instance(); it stays hidden until shown.
class fenster4 : public fw::Window {
public:
  // The class of the effect icons, the control array Canvas2: each member knows its place
  // in it.
  class Canvas2Control : public fw::Canvas {
  public:
    Canvas2Control(fw::Window& owner, std::string name, int32_t index);
    int32_t Index() const { return mIndex; }

  private:
    int32_t mIndex;
  };

  // The open colour window, built (hidden) when there is none.
  static fenster4& instance();

  // The preview picture: the main window's picture under edit itself.
  std::shared_ptr<fw::Picture> bild;
  // The working copy each drag step starts again from bild.
  std::shared_ptr<fw::Picture> bild1;
  // The copy taken at activation, which undo returns to.
  std::shared_ptr<fw::Picture> orginal;
  // Where each knob was last pressed, in knob coordinates.
  int32_t xc1 = 0;
  int32_t xc2 = 0;
  int32_t xc3 = 0;
  int32_t xc4 = 0;

  fw::Canvas& Canvas1() const { return *mCanvas1; }
  fw::Canvas& c1() const { return *mC1; }
  fw::Canvas& led1() const { return *mLed1; }
  fw::Canvas& c3() const { return *mC3; }
  fw::Canvas& led3() const { return *mLed3; }
  fw::Canvas& c2() const { return *mC2; }
  fw::Canvas& led2() const { return *mLed2; }
  fw::Canvas& c4() const { return *mC4; }
  fw::Canvas& led4() const { return *mLed4; }
  // The icon of that index (0 to 3); nullptr for any other.
  Canvas2Control* Canvas2(int32_t index) const;
  fw::Canvas& und() const { return *mUnd; }

  void Canvas1_Paint(fw::Canvas& c, fw::Graphics& g);
  void led1_MouseDrag(fw::Canvas& c, int32_t x, int32_t y);
  bool led1_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void led1_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void led1_MouseEnter(fw::Canvas& c);
  void led1_MouseExit(fw::Canvas& c);
  void led3_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  bool led3_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void led3_MouseDrag(fw::Canvas& c, int32_t x, int32_t y);
  void led3_MouseEnter(fw::Canvas& c);
  void led3_MouseExit(fw::Canvas& c);
  void led2_MouseDrag(fw::Canvas& c, int32_t x, int32_t y);
  bool led2_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void led2_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void led2_MouseEnter(fw::Canvas& c);
  void led2_MouseExit(fw::Canvas& c);
  bool led4_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void led4_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  void led4_MouseDrag(fw::Canvas& c, int32_t x, int32_t y);
  void led4_MouseEnter(fw::Canvas& c);
  void led4_MouseExit(fw::Canvas& c);
  void und_MouseUp(fw::Canvas& c, int32_t x, int32_t y);
  bool und_MouseDown(fw::Canvas& c, int32_t x, int32_t y);
  void und_MouseEnter(fw::Canvas& c);
  void und_MouseExit(fw::Canvas& c);

  void Event_Paint(fw::Graphics& g) override;
  void Event_MouseExit() override;
  void Event_Activate() override;

protected:
  void Layout() override;
  void CreateControls() override;
  void CreateControls0_();

  // The sliders' amounts: brightness, contrast, saturation, hue.
  int32_t ac1 = 0;
  int32_t ac2 = 0;
  int32_t ac3 = 0;
  int32_t ac4 = 0;

private:
  // What the four sliders share: a track, its knob, the amount, the press x and the effect.
  struct Slider {
    fw::Canvas* track;
    fw::Canvas* knob;
    int32_t* amount;
    int32_t* pressX;
    std::function<void(const std::shared_ptr<fw::Picture>&, int32_t)> effect;
  };

  bool knobDown(Slider& slider, int32_t x);
  void knobDrag(Slider& slider, int32_t x);
  void knobUp(Slider& slider);

  fw::Canvas* mCanvas1 = nullptr;
  fw::Canvas* mC1 = nullptr;
  fw::Canvas* mLed1 = nullptr;
  fw::Canvas* mC3 = nullptr;
  fw::Canvas* mLed3 = nullptr;
  fw::Canvas* mC2 = nullptr;
  fw::Canvas* mLed2 = nullptr;
  fw::Canvas* mC4 = nullptr;
  fw::Canvas* mLed4 = nullptr;
  Canvas2Control* mCanvas2[4] = {};
  fw::Canvas* mUnd = nullptr;
  Slider mBrightness{};
  Slider mContrast{};
  Slider mSaturation{};
  Slider mHue{};
};
