// The game executable's command line: each line of the input is one argument.

#include <string>
#include <vector>

#include "drivers/autoplay.h"
#include "drivers/hold_run.h"
#include "drivers/race_options.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  std::vector<std::string> args;
  std::string_view text = fuzz::Text(data, size);
  size_t start = 0;
  // Since start may equal the size, one more pass runs at the end: empty input gives one empty
  // argument, and "a\n" gives "a" and an empty one.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    args.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> errors;
  // All three parsers share this one args list, in this order.
  ExtractAutoplayArgs(args, errors);
  ExtractHoldRunArgs(args);
  RaceOptionsResult parsed = ParseRaceOptions(args);
  if (parsed.errors.empty()) (void)parsed.options.seconds;
  return 0;
}
