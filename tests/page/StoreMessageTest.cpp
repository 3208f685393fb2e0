#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "framework/core/RuntimeException.h"
#include "framework/core/SystemServices.h"
#include "framework/gui/Timer.h"
#include "framework/gui/Window.h"
#include "help/Hilfefenster.h"
#include "page/PictureStore.h"
#include "page/Window1.h"
#include "support/FileContents.h"

// Where the store's folder cannot be used, the program keeps no picture: it says so, and
// writes nothing.

namespace {

namespace fs = std::filesystem;

std::string toldOf(const fs::path& folder) {
  return "Fehler\n\nKann den Bildspeicher nicht benutzen: " + folder.string() +
         ". Gehört der Ordner einem anderen Benutzer oder ist er ein Verweis ?";
}

class StoreMessageTest : public pagetest::MainWindowFixture {
protected:
  fs::path userFolder() const { return folder / "Pictures"; }
  fs::path dropped() const { return folder / "dropped.png"; }

  // The user's own pictures, named as store files are, and a picture to drop.
  void makePictures() const {
    fs::create_directories(userFolder());
    const auto picture = pagetest::solidPicture(30, 20, qRgb(200, 40, 40));
    ASSERT_TRUE(picture->Image().save(QString::fromStdString((userFolder() / "Bild0").string()), "PNG"));
    ASSERT_TRUE(picture->Image().save(QString::fromStdString((userFolder() / "Bild1").string()), "JPEG"));
    ASSERT_TRUE(picture->Image().save(QString::fromStdString(dropped().string()), "PNG"));
  }

  // A real drop of the picture on the window, and what the event loop runs after it.
  static void drop(Window1& window, const fs::path& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    QDragEnterEvent enter(QPoint(200, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(), &enter);
    QDropEvent event(QPointF(200, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.Widget(), &event);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  }

  // A start, two drops and a turn: the user is told at the start and at each drop, and
  // the help and the close still work.
  void expectToldAndUsable(testsupport::FakeDesktop& told, const fs::path& unusable) {
    Window1& window = Window1::instance();
    EXPECT_EQ(window.ff, nullptr);
    EXPECT_TRUE(told.messages.empty()) << "said once the window shows";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(told.messages, std::vector<std::string>{toldOf(unusable)});
    drop(window, dropped());
    drop(window, dropped());
    EXPECT_EQ(told.messages, std::vector<std::string>(3, toldOf(unusable)));
    EXPECT_EQ(window.z, 0);
    window.drehen_R(1);

    EXPECT_TRUE(window.Timer1().FireNow());
    click(window.hilfe());
    ASSERT_NE(fw::Window::Open<Hilfefenster>(), nullptr);
    EXPECT_TRUE(fw::Window::Open<Hilfefenster>()->Visible());
    fw::Window::Open<Hilfefenster>()->Close();
    click(window.aus());
    EXPECT_TRUE(window.Timer3().FireNow());
    EXPECT_EQ(told.quitCodes, std::vector<int32_t>{0});
  }
};

TEST_F(StoreMessageTest, ATempoLinkedToAUsersFolderIsToldOfAndItsFilesKeepTheirBytes) {
  makePictures();
  fs::create_directory_symlink(userFolder(), store());
  const auto before = testsupport::FilesBelow(folder.Path());

  expectToldAndUsable(*desktop, store());

  EXPECT_EQ(testsupport::FilesBelow(folder.Path()), before);
}

class OtherUsersTemporaryFolder : public testsupport::FakeDesktop {
public:
  using FakeDesktop::FakeDesktop;
  fs::path TemporaryFolder() override { throw fw::RuntimeException("belongs to another user"); }
};

TEST_F(StoreMessageTest, ATemporaryFolderOfAnotherUsersIsToldOfAndNothingIsWritten) {
  makePictures();
  auto* refusing = new OtherUsersTemporaryFolder(folder / "refusing");
  refusing->resourceFolder = desktop->resourceFolder;
  refusing->tickStep = desktop->tickStep;
  fw::SystemServices::Scope scope{std::unique_ptr<fw::SystemServices>(refusing)};
  const auto before = testsupport::FilesBelow(folder.Path());

  expectToldAndUsable(*refusing, fw::SystemServices::TemporaryFolderPlace());

  EXPECT_EQ(testsupport::FilesBelow(folder.Path()), before);
}

TEST_F(StoreMessageTest, AUsableStoreIsNotToldOf) {
  makePictures();
  Window1& window = Window1::instance();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
  drop(window, dropped());
  EXPECT_EQ(window.z, 1);
  EXPECT_TRUE(desktop->messages.empty());
}

}  // namespace
