/*
 * Sets up the main window's test surroundings on a fake desktop, plus helpers that tests use to
 * store, check, click and drop. The constructor points the desktop at the source tree's resources
 * and registers the file type "All". The destructor closes every window, then unregisters the file
 * types. All store paths derive from the desktop's temporary folder, so storePicture, expectStored
 * and emptyStore agree on Bild<number> inside Tempo. Events go to the widget synchronously.
 */
#include "MainWindowFixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <string>

#include "framework/core/FolderItem.h"
#include "framework/gui/Canvas.h"
#include "framework/gui/FileType.h"
#include "framework/media/Picture.h"
#include "gui_support/Pointer.h"
#include "page/Window1.h"

namespace pagetest {

MainWindowFixture::MainWindowFixture() : desktop(folder.Path()) {
  desktop->resourceFolder = std::filesystem::path(BILDSEITE_SOURCE_DIR) / "resources";
  desktop->tickStep = 200;  // a retry's wait passes at once
  auto all = std::make_shared<fw::FileType>();
  all->Name = "All";
  fw::FileType::Register(all);
}

MainWindowFixture::~MainWindowFixture() {
  fw::Window::CloseAll();
  fw::FileType::UnregisterAll();
}

std::filesystem::path MainWindowFixture::store() const { return desktop->temporaryFolder / "Tempo"; }

std::filesystem::path MainWindowFixture::storeFile(int32_t number) const {
  return store() / ("Bild" + std::to_string(number));
}

std::filesystem::path MainWindowFixture::trash() const { return desktop->trashFolder / "files"; }

void MainWindowFixture::emptyStore() const {
  if (!std::filesystem::is_directory(store())) return;
  for (const auto& entry : std::filesystem::directory_iterator(store())) std::filesystem::remove_all(entry.path());
}

void MainWindowFixture::storePicture(int32_t number,
                                     const std::shared_ptr<fw::Picture>& picture) const {
  // The folder is made before the null check, so a null picture still leaves an empty store folder
  // behind.
  std::filesystem::create_directories(store());
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(picture->SaveAsPicture(fw::FolderItem(storeFile(number))));
}

void MainWindowFixture::expectStored(int32_t number, fw::Color colour) const {
  SCOPED_TRACE("Bild" + std::to_string(number));
  // A missing or unreadable file gives a null picture and ends the check at the assertion below.
  auto picture = fw::Picture::Open(fw::FolderItem(storeFile(number)));
  ASSERT_NE(picture, nullptr);
  // Only the middle pixel is compared, within 6 per channel, so lossy saving does not fail a solid
  // colour; a 30 x 20 picture is sampled at (15, 10).
  const fw::Color seen = picture->Surface().Pixel(picture->Width() / 2, picture->Height() / 2);
  EXPECT_NEAR(seen.Red, colour.Red, 6);
  EXPECT_NEAR(seen.Green, colour.Green, 6);
  EXPECT_NEAR(seen.Blue, colour.Blue, 6);
}

void MainWindowFixture::sendMouse(QEvent::Type type, int x, int y, Qt::MouseButtons held) {
  QWidget* widget = Window1::instance().Widget();
  QPointF local(x, y);
  // The global point is mapped from the same local point, so both agree. The changing button is
  // always the left one, and `held` is the button state.
  QMouseEvent event(type, local, widget->mapToGlobal(local), Qt::LeftButton, held,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void MainWindowFixture::enter(fw::Canvas& canvas) { testsupport::PointerEnters(canvas.Widget()); }

void MainWindowFixture::leave(fw::Canvas& canvas) { testsupport::PointerLeaves(canvas.Widget()); }

void MainWindowFixture::dropOnWindow(const std::filesystem::path& item) {
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(item.string()))});
  QWidget* widget = Window1::instance().Widget();
  QDragEnterEvent enter(QPoint(200, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter);
  // The enter comes first, as in a real drag. Neither event's acceptance is checked here.
  QDropEvent event(QPointF(200, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
  // Queued meta-calls run here, the load started by the drop among them, so the call returns after
  // that load.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void MainWindowFixture::click(fw::Canvas& canvas) {
  canvas.Visible(true);
  QTest::mouseClick(canvas.Widget(), Qt::LeftButton, {}, QPoint(3, 3));
}

std::shared_ptr<fw::Picture> solidPicture(int32_t width, int32_t height, QRgb colour) {
  auto picture = fw::NewPicture(width, height);
  // A null from NewPicture is returned unchanged; storePicture's assertion catches it.
  if (picture) picture->Image().fill(colour);
  return picture;
}

std::shared_ptr<fw::Picture> solidPicture(int32_t width, int32_t height, fw::Color colour) {
  // qRgb gives the colour full opacity.
  return solidPicture(width, height, qRgb(colour.Red, colour.Green, colour.Blue));
}

}  // namespace pagetest
