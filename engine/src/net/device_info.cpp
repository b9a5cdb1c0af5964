/*
 * Describes the machine using uname, keeping "Desktop" and "Unknown" as the values if that call
 * fails.
 */
#include "engine/net/device_info.h"

#include <sys/utsname.h>

namespace engine {

DeviceInfo QueryDeviceInfo() {
  DeviceInfo info{"Desktop", "Unknown"};
  utsname name{};
  if (uname(&name) == 0) {
    info.model = std::string("Desktop ") + name.machine;
    info.operatingSystem = std::string(name.sysname) + " " + name.release;
  }
  return info;
}

}  // namespace engine
