/*
 * Turns the manifest into a table with one slot per SoundEffect. An entry reaches its slot only
 * after its field, name, duplicate and volume checks and the decoding of its file, so a slot is
 * either complete or still the default. Errors noted in the reader are reported together after the
 * array is read, decoding failures at once.
 */
#include "audio/sound_bank.h"

#include <filesystem>
#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "engine/json/json_file.h"
#include "engine/json/record_reader.h"

namespace {

// The line is logged before it is moved into the list; a null `warnings` means log only.
void Warn(std::vector<std::string>* warnings, std::string line) {
  engine::Log::Warning("{}", line);
  if (warnings) warnings->push_back(std::move(line));
}

std::string Field(const std::string& manifest, size_t index, std::string_view field) {
  return manifest + ": field \"sounds[" + std::to_string(index) + "]." + std::string(field) + "\"";
}

}  // namespace

std::string SoundBank::DefaultManifestPath() { return engine::Assets::Path("audio/sounds.json"); }

int SoundBank::LoadedCount() const {
  int n = 0;
  for (const SoundEntry& e : entries_) n += e.sound ? 1 : 0;
  return n;
}

SoundBank SoundBank::Load(const std::string& manifestPath, std::vector<std::string>* warnings) {
  SoundBank bank;
  auto document = engine::json::ReadFile(manifestPath);
  // Returning here leaves every slot silent with this single warning, instead of one more for each
  // of the ten names.
  if (!document) {
    Warn(warnings, document.Error() + "; the game plays without sound");
    return bank;
  }
  std::filesystem::path folder = std::filesystem::path(manifestPath).parent_path();
  engine::json::RecordReader root(*document, manifestPath);
  std::array<bool, kSoundEffectCount> named{};
  std::string comment;
  root.Optional("comment", comment);
  root.Array("sounds", [&](engine::json::RecordReader& r, size_t index) {
    // Only errors added after this count reject the entry, so those of earlier entries cannot.
    size_t errorsBefore = r.Errors().size();
    std::string name, file;
    SoundEntry entry;
    r.Required("name", name);
    r.Required("file", file);
    r.Optional("volume", entry.volume);
    r.Optional("loop", entry.loop);
    r.Enum("bus", entry.bus, {{"effects", engine::AudioBus::Effects}, {"music", engine::AudioBus::Music}},
           engine::json::Presence::Optional);
    if (r.Errors().size() > errorsBefore) return;  // reported with the file's other errors below
    std::optional<SoundEffect> effect = SoundEffectFromName(name);
    if (!effect) return r.Fail("name", "unknown sound \"" + name + "\"");
    if (named[static_cast<size_t>(*effect)]) return r.Fail("name", "\"" + name + "\" is named twice (the first entry counts)");
    if (entry.volume < 0.0f || entry.volume > 1.0f) return r.Fail("volume", "must be within 0 … 1");
    // Claimed before the file is decoded: if decoding fails, a later entry of the same name is
    // still a duplicate, and the loop at the end does not report the name again. An entry rejected
    // above leaves its name free.
    named[static_cast<size_t>(*effect)] = true;
    auto sound = engine::Sound::LoadWav((folder / file).string());
    if (!sound) {
      Warn(warnings, Field(manifestPath, index, "file") + ": " + sound.Error() + "; \"" + name + "\" stays silent");
      return;
    }
    entry.sound = *sound;
    bank.entries_[static_cast<size_t>(*effect)] = std::move(entry);
  });
  for (const std::string& error : root.Errors()) Warn(warnings, error + "; the entry is skipped");
  for (size_t i = 0; i < named.size(); ++i)
    if (!named[i])
      Warn(warnings, manifestPath + ": no sound \"" + std::string(kSoundEffectNames[i]) + "\"; it stays silent");
  return bank;
}
