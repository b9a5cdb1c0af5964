#pragma once
// What a device tells an online service about itself: a model text and an operating-system text.
// Neither identifies the machine: no serial number, no machine id, no host name.

#include <string>

namespace engine {

struct DeviceInfo {
  /// The kind of device, e.g. "Desktop x86_64".
  std::string model;
  /// The operating system and its release, e.g. "Linux 6.1.0-13-amd64".
  std::string operatingSystem;
};

/// The running device's description (the same for the whole run).
DeviceInfo QueryDeviceInfo();

}  // namespace engine
