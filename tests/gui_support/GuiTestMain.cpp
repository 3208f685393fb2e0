#include <gtest/gtest.h>

#include <QApplication>

#include "framework/gui/Window.h"

// GUI tests run on Qt's offscreen platform unless told otherwise, so they need no display.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  // Windows a test left open go while Qt is still there.
  fw::Window::CloseAll();
  return result;
}
