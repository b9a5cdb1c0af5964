#pragma once
// Reads and validates stage templates. A broken file yields an error naming the file and the
// field; loading a folder skips such a file with a warning and keeps the others.

#include <string>
#include <vector>

#include "engine/json/result.h"
#include "levels/stage_template.h"

class StageTemplateLoader {
 public:
  static engine::Result<StageTemplate> LoadFile(const std::string& path);
  /// Reads a template from JSON text; `file` names it in errors.
  static engine::Result<StageTemplate> Parse(const std::string& text, const std::string& file);
  /// Every *.json of `folder`, in file-name order. Broken files are skipped with the warning
  /// "Stage template skipped: <error>"; so are files repeating an earlier file's stage id.
  static std::vector<StageTemplate> LoadFolder(const std::string& folder);
};
