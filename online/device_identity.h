#pragma once
// Who logs in to the game backend: this installation, under a random id made on its first login
// and kept in the store ("BackendDeviceId"). The id says nothing about the machine (no serial
// number, no machine id, no host name); a reinstall, or a cleared store, is a new player.

#include <string>

#include "online/nakama_client.h"

/// The installation's id, made and stored on first use; a stored value that is not a valid id
/// is replaced with a warning.
std::string InstallationDeviceId();

/// Whether `id` is one the backend accepts: 10 to 128 bytes, no spaces or control characters.
bool IsValidDeviceId(const std::string& id);

/// The login of this installation: its id, the device model and the operating system.
DeviceLogin MakeDeviceLogin();
