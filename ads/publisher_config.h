#pragma once
// The publisher's build settings for adverts and publisher services, read from
// content/ads/publisher.json: where the settings service and the connectivity probe are, the
// store page, the contact address, the share title, the AppLovin SDK key, and the limits every
// download keeps to. A missing or broken file warns (naming the file and field) and leaves the
// defaults below: no service, so adverts stay off for that launch.

#include <cstddef>
#include <string>

struct PublisherConfig {
  /// Scheme and host of the settings service ("https://settings.example.com"); empty = none.
  std::string serviceAddress;
  /// Fetched before an interstitial; an answer means "connected". Empty = never connected.
  std::string probeAddress;
  /// Opened by Rate while the downloaded "Rate_String" is empty.
  std::string storePage;
  /// The publisher's contact mail address (Contact opens a mailto link to it).
  std::string contactAddress;
  /// Title and subject of the share sheet.
  std::string productTitle = "Obstacle Race";
  /// Written to "ApplovinId_String" on the first launch.
  std::string applovinSdkKey;
  /// Download limits: connection and whole-exchange time-outs (seconds), body size cap (bytes),
  /// and how much of a received body the log shows.
  float connectTimeout = 5.0f;
  float totalTimeout = 10.0f;
  size_t maxBodyBytes = 64 * 1024;
  size_t maxLoggedBody = 512;
  /// A promoted app's banner image: largest download (bytes) and largest picture (pixels).
  size_t maxImageBytes = 512 * 1024;
  int maxImagePixels = 1024 * 1024;

  /// content/ads/publisher.json of the game's content.
  static std::string DefaultPath();
  /// Reads `path`; on any problem warns and returns the defaults for what could not be read.
  static PublisherConfig Load(const std::string& path);
};
