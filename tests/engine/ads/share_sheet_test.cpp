#include "engine/share/share_sheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace {

TEST(ShareSheet, OnDesktopTheRequestIsLoggedAndAHandlerReplacesIt) {
  std::vector<std::string> lines;
  engine::LogLevel filter = engine::Log::Filter();
  engine::Log::SetFilter(engine::LogLevel::Info);
  auto old = engine::Log::SetSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
  engine::ShareSheet::Open({"Subject", "Title", "Play this", "/tmp/x/screenshot.png"});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Title"), std::string::npos);
  EXPECT_NE(lines[0].find("Play this"), std::string::npos);
  EXPECT_NE(lines[0].find("/tmp/x/screenshot.png"), std::string::npos);

  engine::ShareRequest seen;
  engine::ShareSheet::SetHandler([&](const engine::ShareRequest& r) { seen = r; });
  engine::ShareSheet::Open({"S", "T", "text", ""});
  EXPECT_EQ(seen.title, "T");
  EXPECT_EQ(lines.size(), 1u);
  engine::ShareSheet::SetHandler({});
  engine::Log::SetSink(old);
  engine::Log::SetFilter(filter);
}

TEST(ShareSheet, TheDataFolderExists) {
  std::string folder = engine::DataFolder();
  EXPECT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace
