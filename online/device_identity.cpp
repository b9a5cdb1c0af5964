#include "online/device_identity.h"

#include <cctype>
#include <random>

#include "core/persisted_keys.h"
#include "engine/core/log.h"
#include "engine/net/device_info.h"

namespace {

// From the system's entropy, never the game's seeded generator: two installations started with
// the same seed must not share an id, and making one must not shift the game's random draws.
std::string NewDeviceId() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device entropy;
  std::string id;
  for (int i = 0; i < 8; ++i) {
    uint32_t word = entropy();
    for (int nibble = 0; nibble < 4; ++nibble) {
      id += kHex[word & 15];
      word >>= 4;
    }
  }
  return id;  // 32 hex digits, 128 random bits
}

}  // namespace

bool IsValidDeviceId(const std::string& id) {
  if (id.size() < 10 || id.size() > 128) return false;
  for (char c : id)
    if (std::isspace(static_cast<unsigned char>(c)) || std::iscntrl(static_cast<unsigned char>(c))) return false;
  return true;
}

std::string InstallationDeviceId() {
  std::string id = persisted::BackendDeviceId.Read();
  if (IsValidDeviceId(id)) return id;
  if (!id.empty())
    engine::Log::Warning("Store key \"{}\": the stored value is not a device id; a new one replaces it",
                         persisted::BackendDeviceId.key);
  id = NewDeviceId();
  persisted::BackendDeviceId.Write(id);
  return id;
}

DeviceLogin MakeDeviceLogin() {
  engine::DeviceInfo device = engine::QueryDeviceInfo();
  DeviceLogin login;
  login.deviceId = InstallationDeviceId();
  login.deviceModel = device.model;
  login.operatingSystem = device.operatingSystem;
  login.create = true;
  return login;
}
