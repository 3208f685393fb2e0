#pragma once

#include <cstdint>
#include <memory>

#include "framework/gui/BevelButton.h"
#include "framework/gui/Canvas.h"
#include "framework/gui/Label.h"
#include "framework/gui/Window.h"

// The help window: three lines on how to use the program and buttons to the web pages
// about it. It keeps no data; going back or leaving for a web page hides it, so the Help
// button shows the same window again. It does not block the main window.
class Hilfefenster : public fw::Window {
public:
  // The pages the buttons open, on the product's own site.
  static constexpr const char* kVideoTessivoAddress = "https://www.bildseite.example/video/tessivo";
  static constexpr const char* kVideoLindavoAddress = "https://www.bildseite.example/video/lindavo";
  static constexpr const char* kLindavoAddress = "https://www.bildseite.example/lindavo";
  static constexpr const char* kTarvekAddress = "https://www.bildseite.example/tarvek";

  // The open help window, built (and shown) when there is none.
  static Hilfefenster& instance();

  // The controls, in the order they are made.
  fw::BevelButton& BevelButton1() const { return *mBevelButton1; }
  fw::BevelButton& BevelButton2() const { return *mBevelButton2; }
  fw::BevelButton& BevelButton3() const { return *mBevelButton3; }
  fw::Canvas& Canvas1() const { return *mCanvas1; }
  fw::Canvas& Canvas2() const { return *mCanvas2; }
  fw::BevelButton& BevelButton4() const { return *mBevelButton4; }
  fw::Label& Label1() const { return *mLabel1; }
  fw::Label& Label2() const { return *mLabel2; }
  fw::BevelButton& BevelButton5() const { return *mBevelButton5; }

  void BevelButton1_Action(fw::BevelButton& button);
  void BevelButton2_Action(fw::BevelButton& button);
  void BevelButton3_Action(fw::BevelButton& button);
  void BevelButton4_Action(fw::BevelButton& button);
  void BevelButton5_Action(fw::BevelButton& button);

protected:
  void Layout() override;
  void CreateControls() override;
  void CreateControls0_();

private:
  fw::BevelButton& newButton(const char* name, int32_t left, int32_t top, const char* caption,
                             void (Hilfefenster::*action)(fw::BevelButton&));
  fw::Canvas& newCanvas(const char* name, int32_t left, int32_t top, int32_t width,
                        int32_t height, std::shared_ptr<fw::Picture> backdrop);
  fw::Label& newLabel(const char* name, int32_t left, int32_t top, int32_t width,
                      int32_t height, bool multiline, int32_t alignment, const char* text);

  fw::BevelButton* mBevelButton1 = nullptr;
  fw::BevelButton* mBevelButton2 = nullptr;
  fw::BevelButton* mBevelButton3 = nullptr;
  fw::Canvas* mCanvas1 = nullptr;
  fw::Canvas* mCanvas2 = nullptr;
  fw::BevelButton* mBevelButton4 = nullptr;
  fw::Label* mLabel1 = nullptr;
  fw::Label* mLabel2 = nullptr;
  fw::BevelButton* mBevelButton5 = nullptr;
};
