#pragma once

#include <cstdint>

#include "framework/gui/Canvas.h"
#include "framework/gui/Timer.h"
#include "framework/gui/Window.h"
#include "page/PageState.h"

class PageOutput;
class PictureLoader;

// The drawn buttons of the main window's toolbar: their looks, hover looks and actions
// (close, New, PDF, Print, help and the link strip), and the quitting timer.
class ToolbarButtons {
public:
  // The product's web page, opened by the link strip.
  static constexpr const char* kProductPage = "https://www.bildseite.example/";

  // The main window's controls the toolbar draws on and starts.
  struct Controls {
    fw::Canvas& drucken;
    fw::Canvas& aus;
    fw::Canvas& loeschen;
    fw::Canvas& hilfe;
    fw::Canvas& Canvas2;
    fw::Canvas& sichern;
    // Renders the page after "New"; quits after the close button.
    fw::Timer& Timer1;
    fw::Timer& Timer3;
  };

  // The close button hides `window`; "New" starts the page state afresh. Both stop the
  // loader's load first. Print and PDF take the output's picture.
  ToolbarButtons(fw::Window& window, PageState& page, const Controls& controls,
                 PageOutput& output, PictureLoader& loader)
      : mWindow(window), mPage(page), mControls(controls), mOutput(output), mLoader(loader) {}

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

  // The rendered page with pictures shows Print and PDF with their icons, and New.
  void ShowForPage();
  // The title page hides Print, PDF and New and shows Help's icon.
  void ShowForTitle();
  // loschzeig: New in its normal look, and every button of a page with pictures shown.
  void DrawNewButton();

private:
  fw::Window& mWindow;
  PageState& mPage;
  Controls mControls;
  PageOutput& mOutput;
  PictureLoader& mLoader;
};
