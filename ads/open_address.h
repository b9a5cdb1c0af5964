#pragma once
// Opens an address outside the game (the store page, a mail link, a promoted app's page). Every
// address the adverts and publisher actions open goes through here; only https pages and mailto
// links are let through (stricter than the engine's own check: these addresses may come from a
// download), anything else is refused with a warning; allowed ones go to the engine's opener.

#include <string_view>

namespace ads {

/// Whether `address` may be opened: an https address with a host, or a mailto link.
bool AddressAllowed(std::string_view address);
/// Opens `address` if allowed; returns whether it was.
bool OpenAddress(std::string_view address);

}  // namespace ads
