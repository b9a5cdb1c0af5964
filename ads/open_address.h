#pragma once
// Opens an address outside the game (the store page, a mail link, a promoted app's page). Every
// address the adverts and publisher actions open goes through here; only https pages and mailto
// links are let through, anything else is refused with a warning. The platform's open call
// belongs to the engine; until the game's panels bring it, the desktop writes the address to the
// log.

#include <string_view>

namespace ads {

/// Whether `address` may be opened: an https address with a host, or a mailto link.
bool AddressAllowed(std::string_view address);
/// Opens `address` if allowed; returns whether it was.
bool OpenAddress(std::string_view address);

}  // namespace ads
