/*
 * Finds the first exact match of a flag and cuts it out together with its value; the other
 * arguments keep their order.
 */
#include "drivers/option_args.h"

#include <algorithm>

bool TakeOptionValue(std::vector<std::string>& args, const std::string& flag, std::string& out,
                     std::vector<std::string>& errors) {
  auto it = std::find(args.begin(), args.end(), flag);
  if (it == args.end()) return false;
  if (it + 1 == args.end()) {
    errors.push_back(flag + " needs a value");
    args.erase(it);
    return false;
  }
  out = *(it + 1);
  args.erase(it, it + 2);
  return true;
}
