// Opening the key-value store on any bytes (a damaged file, another program's database, a log
// beside it): the store opens, moves bad files aside, reads what is there and takes writes.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/store/key_value_store.h"
#include "fuzz_support.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-store-XXXXXX").string();
    std::filesystem::path made = mkdtemp(pattern.data());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Folder(), ec);
    });
    return made;
  }();
  return folder;
}

void Write(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  std::string_view bytes = fuzz::Text(data, size);
  const std::filesystem::path file = Folder() / "prefs.sqlite";
  // An odd first byte puts the last third of the input beside the file as its write-ahead log.
  if (size > 8 && (data[0] & 1)) {
    size_t cut = size - size / 3;
    Write(file, bytes.substr(0, cut));
    Write(file.string() + "-wal", bytes.substr(cut));
  } else {
    Write(file, bytes);
  }
  {
    auto store = engine::KeyValueStore::Open(file.string());
    store->GetInt("CurrentSeason", 1);
    store->GetString("CompletedLevels", "-1");
    store->BeginBatch();
    store->SetInt("CurrentSeason", 2);
    store->SetString("CompletedLevels", "-1,0");
    store->CommitBatch();
    store->DeleteKey("GoldCount");
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec)) std::filesystem::remove(entry.path(), ec);
  return 0;
}
