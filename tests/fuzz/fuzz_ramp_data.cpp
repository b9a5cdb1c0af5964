// A recorded ramp slide.

#include "fuzz_support.h"
#include "levels/ramp_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  // Text returns only a view of the fuzzer's bytes, so a std::string is built for Parse.
  RampData::Parse(std::string(fuzz::Text(data, size)), "fuzz.json");
  return 0;
}
