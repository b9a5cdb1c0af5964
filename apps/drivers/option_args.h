#pragma once
// Taking a driver's own "--flag VALUE" options out of the command line, so that what is left goes
// on to the next parser.

#include <string>
#include <vector>

/// Removes `flag` and the value after it from `args` and puts the value in `out`. Returns whether
/// a value was taken; a flag with nothing after it is removed and reported in `errors`.
bool TakeOptionValue(std::vector<std::string>& args, const std::string& flag, std::string& out,
                     std::vector<std::string>& errors);
