#pragma once
// The addresses the game opens (the store page, the policy page, the contact mail), read from
// content/ui/addresses.json; a missing or broken file gets a warning and no address (nothing opens).

#include <string>

namespace GameUI {

struct Addresses {
  /// The app store's details page; the game adds "?id=" and applicationId.
  std::string storeDetailsPage;
  std::string applicationId;
  std::string policyPage;
  std::string contactMail;

  /// Read once, on first use.
  static const Addresses& Get();
  static Addresses Load(const std::string& path);
  /// storeDetailsPage with the query key id; empty when either part is missing.
  std::string StorePage() const;
};

}  // namespace GameUI
