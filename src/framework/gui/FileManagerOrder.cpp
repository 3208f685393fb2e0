#include "framework/gui/FileManagerOrder.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <QString>
#include <algorithm>

namespace fw {

namespace {

// Qt's collator compares byte by byte in the C locale, numbers included; file managers
// sort naturally there too, so that locale collates as English does.
QCollator fileManagerCollator() {
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QCollator collator(locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  return collator;
}

}  // namespace

std::vector<std::shared_ptr<FolderItem>> FileManagerOrder::Entries(const FolderItem& folder) {
  std::vector<std::shared_ptr<FolderItem>> entries = folder.Entries();
  struct Keyed {
    QString name;
    std::shared_ptr<FolderItem> item;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (auto& entry : entries)
    keyed.push_back({QFile::decodeName(QByteArray::fromStdString(entry->Name())), std::move(entry)});
  const QCollator collator = fileManagerCollator();
  // Names the collator holds equal ("a" and "A") keep their byte order, so the order is
  // the same at every drop.
  std::stable_sort(keyed.begin(), keyed.end(), [&collator](const Keyed& a, const Keyed& b) {
    return collator.compare(a.name, b.name) < 0;
  });
  entries.clear();
  for (auto& entry : keyed) entries.push_back(std::move(entry.item));
  return entries;
}

}  // namespace fw
