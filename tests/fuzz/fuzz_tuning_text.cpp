// The tuning texts (comma lists, the LevelInfo format, numbers) and `--tune KEY=VALUE` applied to
// the tuning values.

#include "core/firebase_controller.h"
#include "core/remote_config.h"
#include "core/tuning_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  std::string_view text = fuzz::Text(data, size);
  tuning_text::ParseIntList(text, "fuzz: ");
  tuning_text::ParseLevelInfo(text);
  tuning_text::ParseInt(text);
  tuning_text::ParseNumber(text);
  for (std::string_view piece : tuning_text::Split(text, '\n')) tuning_text::Trim(piece);

  FirebaseController::RestoreInitialValues();
  RemoteConfig tunes;
  for (std::string_view line : tuning_text::Split(text, '\n')) tunes.AddTune(line);
  tunes.Apply(FirebaseController::DefaultTable());
  FirebaseController::RestoreInitialValues();
  return 0;
}
