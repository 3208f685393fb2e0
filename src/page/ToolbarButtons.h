#pragma once

#include <cstdint>

#include "framework/gui/Canvas.h"
#include "framework/gui/Timer.h"

class Window1;

// The drawn buttons of the main window's toolbar: their looks, hover looks and actions
// (close, New, PDF, Print, help and the link strip), and the quitting timer.
class ToolbarButtons {
public:
  // The product's web page, opened by the link strip.
  static constexpr const char* kProductPage = "https://www.bildseite.example/";

  explicit ToolbarButtons(Window1& window) : mWindow(window) {}

  void PrintExit();
  void PrintUp();
  void PrintEnter();
  void PrintPaint(fw::Graphics& g);
  void CloseEnter();
  void CloseExit();
  void CloseUp();
  void NewUp();
  void NewEnter();
  void NewExit();
  // New's normal look, also drawn by every rendering of a page with pictures: the page
  // squeezed into its slot, the icon over it.
  void NewLook();
  void HelpExit();
  void HelpUp();
  void HelpEnter();
  void HelpPaint(fw::Graphics& g);
  void LinkEnter();
  void LinkExit();
  void LinkUp();
  void PDFEnter();
  void PDFExit();
  void PDFUp();
  void PDFPaint(fw::Graphics& g);
  void QuitTimer();

private:
  Window1& mWindow;
};
