/*
 * Lets an address out of the game only when its text passes a check, which runs before the
 * engine's opener is called. The check refuses spaces and control characters first, then accepts
 * by scheme.
 */
#include "ads/open_address.h"

#include <algorithm>
#include <cctype>

#include "engine/app/open_address.h"
#include "engine/core/log.h"

namespace ads {

namespace {
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}
bool Printable(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) > 0x20 && c != 0x7f; });
}
}  // namespace

bool AddressAllowed(std::string_view address) {
  if (address.empty() || !Printable(address)) return false;
  if (StartsWith(address, "https://")) {
    std::string_view host = address.substr(8);
    host = host.substr(0, host.find_first_of("/?#"));
    return !host.empty() && host.find('@') == std::string_view::npos;
  }
  // Seven is the length of "mailto:", so the bare scheme fails.
  return StartsWith(address, "mailto:") && address.size() > 7;
}

bool OpenAddress(std::string_view address) {
  if (!AddressAllowed(address)) {
    engine::Log::Warning("Open address refused (only https pages and mailto links open): \"{}\"", address);
    return false;
  }
  engine::Log::Info("Open address: {}", address);
  return engine::OpenAddress(address);
}

}  // namespace ads
