/*
 * Fills the publisher's settings from a JSON file, all or nothing. Load reads over a copy of the
 * defaults, checks the ranges, and returns the copy only when the reader holds no error; otherwise
 * the untouched defaults go back with a warning.
 */
#include "ads/publisher_config.h"

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"

std::string PublisherConfig::DefaultPath() { return engine::Assets::Path("ads/publisher.json"); }

PublisherConfig PublisherConfig::Load(const std::string& path) {
  PublisherConfig config;
  engine::Result<engine::json::Value> file = engine::json::ReadFile(path);
  if (!file) {
    engine::Log::Warning("Publisher settings {}; adverts stay off", file.Error());
    return config;
  }
  PublisherConfig read = config;
  engine::json::RecordReader r(*file, path);
  r.Optional("serviceAddress", read.serviceAddress);
  r.Optional("probeAddress", read.probeAddress);
  r.Optional("storePage", read.storePage);
  r.Optional("contactAddress", read.contactAddress);
  r.Optional("productTitle", read.productTitle);
  r.Optional("applovinSdkKey", read.applovinSdkKey);
  r.Optional("connectTimeout", read.connectTimeout);
  r.Optional("totalTimeout", read.totalTimeout);
  // Sizes are read as int and converted after the checks. Read straight into a size_t, -1 could
  // turn into a huge limit instead of failing the test below.
  int bodyBytes = static_cast<int>(read.maxBodyBytes), logged = static_cast<int>(read.maxLoggedBody);
  int imageBytes = static_cast<int>(read.maxImageBytes);
  r.Optional("maxBodyBytes", bodyBytes);
  r.Optional("maxLoggedBody", logged);
  r.Optional("maxImageBytes", imageBytes);
  r.Optional("maxImagePixels", read.maxImagePixels);
  if (read.connectTimeout <= 0) r.Fail("connectTimeout", "must be above 0");
  if (read.totalTimeout <= 0) r.Fail("totalTimeout", "must be above 0");
  if (bodyBytes <= 0) r.Fail("maxBodyBytes", "must be above 0");
  // Zero is allowed here, unlike in the other limits, as this one only bounds how much is logged.
  if (logged < 0) r.Fail("maxLoggedBody", "must not be negative");
  if (imageBytes <= 0) r.Fail("maxImageBytes", "must be above 0");
  if (read.maxImagePixels <= 0) r.Fail("maxImagePixels", "must be above 0");
  // Tested once, after the fields and ranges, so the warning comes when the whole file has been
  // gone through.
  if (!r.Ok()) {
    engine::Log::Warning("Publisher settings: {}; the built-in defaults are used", r.ErrorText());
    return config;
  }
  read.maxBodyBytes = static_cast<size_t>(bodyBytes);
  read.maxLoggedBody = static_cast<size_t>(logged);
  read.maxImageBytes = static_cast<size_t>(imageBytes);
  return read;
}
