/*
 * Reads the addresses from a JSON record and keeps one shared copy for the whole run. Any failure
 * leaves the fields empty, and callers take an empty string as nothing to open.
 */
#include "ui/addresses.h"

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"

namespace GameUI {

Addresses Addresses::Load(const std::string& path) {
  Addresses a;
  auto value = engine::json::ReadFile(path);
  if (!value) {
    engine::Log::Warning("Addresses: {}; the store and policy pages will not open", value.Error());
    return a;
  }
  engine::json::RecordReader r(*value, path);
  r.Required("storeDetailsPage", a.storeDetailsPage);
  r.Required("applicationId", a.applicationId);
  r.Required("policyPage", a.policyPage);
  r.Optional("contactMail", a.contactMail);
  // One missing required field discards the whole record, including fields already read;
  // contactMail alone may be absent.
  if (!r.Ok()) {
    engine::Log::Warning("Addresses: {}", r.ErrorText());
    return {};
  }
  return a;
}

const Addresses& Addresses::Get() {
  // The static is filled on the first call, so a failed load is kept too and isn't tried again.
  static const Addresses addresses = Load(engine::Assets::Path("ui/addresses.json"));
  return addresses;
}

std::string Addresses::StorePage() const {
  if (storeDetailsPage.empty() || applicationId.empty()) return {};
  return storeDetailsPage + "?id=" + applicationId;
}

}  // namespace GameUI
