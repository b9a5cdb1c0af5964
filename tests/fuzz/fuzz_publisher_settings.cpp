// The publisher settings service's answer: a bare JSON array of settings entries.

#include "ads/setting_api.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  auto parsed = DataScripts::ParseSettingBody(fuzz::Text(data, size), "fuzz body");
  if (parsed) {
    for (const auto& entry : parsed->api.config)
      if (entry.key_name.empty() || entry.key_name.size() > DataScripts::kMaxKeyNameLength) __builtin_trap();
    if (parsed->api.config.size() > DataScripts::kMaxEntries) __builtin_trap();
  }
  return 0;
}
