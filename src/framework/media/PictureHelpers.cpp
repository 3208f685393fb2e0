#include "framework/media/PictureHelpers.h"

#include <system_error>

#include "framework/core/MemoryBudget.h"
#include "framework/media/Picture.h"
#include "framework/media/PictureHelperDecode.h"
#include "framework/media/PictureHelperPool.h"

namespace fw {

namespace {

// The program's one pool and the decodes of its store's foreign files. What their decodes
// use is made first, so that it outlives them.
struct ProgramHelpers {
  // Whatever still decodes at the program's end stops at once instead of holding it.
  ~ProgramHelpers() { pool.EndAll(); }

  MemoryBudget& budget = Picture::DecodeBudget();
  PictureHelperPool pool{PictureHelpers::Executable()};
  StoredPictureDecodes storedDecodes{pool};
};

ProgramHelpers& program() {
  static ProgramHelpers helpers;
  return helpers;
}

}  // namespace

PictureAnswer PictureHelpers::OpenToFit(const FolderItem& file, int32_t side) {
  // The window's thread never waits for a helper: its files go through the picture threads.
  if (Picture::OnWindowThread()) return {};
  return PictureHelperDecode(program().pool, side, 0).Of(file);
}

std::shared_ptr<Picture> PictureHelpers::OpenStored(const PrivateFolder& store, const std::string& name,
                                                    int32_t side) {
  if (auto picture = Picture::OpenSmall(store, name, side)) return picture;
  program().storedDecodes.Ask(store.shared_from_this(), name, side);
  return nullptr;
}

void PictureHelpers::WhenStoredDecoded(std::function<void()> listener) {
  program().storedDecodes.Listen(std::move(listener));
}

std::vector<PictureHelpers::StoredPicture> PictureHelpers::TakeStoredDecoded() {
  return program().storedDecodes.Take();
}

bool PictureHelpers::AwaitStoredDecoded(std::chrono::milliseconds patience) {
  return program().storedDecodes.AwaitDecoded(patience);
}

int64_t PictureHelpers::StoredDecodesAsked() { return program().storedDecodes.AskedSoFar(); }

void PictureHelpers::Prepare(int32_t files) { program().pool.Prepare(files); }

void PictureHelpers::EndAll() {
  program().storedDecodes.Close();
  program().pool.EndAll();
}

int32_t PictureHelpers::MostHelpers() { return program().pool.Most(); }

std::vector<int> PictureHelpers::RunningIds() { return program().pool.RunningIds(); }

std::filesystem::path PictureHelpers::Executable() {
  static const std::filesystem::path beside = [] {
    std::error_code error;
    const auto own = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : own.parent_path() / BILDSEITE_PICTURE_HELPER_NAME;
  }();
  return beside;
}

}  // namespace fw
