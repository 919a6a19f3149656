// Settings text and custom-texture presets: read whatever the text holds,
// and what is read writes out and reads back the same.
#include <cstdint>
#include <string>

#include "Invariants.h"
#include "generators/CustomTexture.h"
#include "scene/mINI.h"
#include "workflow/SettingsFile.h"

// Runs one text through the settings parser and the preset parser, each as parse, write, parse,
// write. The two written texts are compared, never the raw input, because parsing may drop or
// normalise what it was given.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    zq::Settings settings;
    zq::SculptSettings sculpt;
    zq::RecentFileList recents;
    zq::SettingsParts parts{settings, sculpt, recents};
    zq::ResetSettings(parts);
    zq::ApplySettingsText(text, parts);
    const std::string written = zq::SettingsText(settings, sculpt, recents);
    zq::Settings again;
    zq::SculptSettings sculpt2;
    zq::RecentFileList recents2;
    zq::SettingsParts parts2{again, sculpt2, recents2};
    // The second pass starts from the same reset state as the first, so whatever differs from the
    // defaults afterwards came from the written text.
    zq::ResetSettings(parts2);
    zq::ApplySettingsText(written, parts2);
    zq::fuzz::Require(zq::SettingsText(again, sculpt2, recents2) == written, "settings read back as written");

    // Parsing a preset reports no failure, so this round trip runs for every input.
    const zq::CustomTextureSettings preset = zq::ParseCustomTexturePreset(text);
    const zq::CustomTextureSettings back = zq::ParseCustomTexturePreset(zq::CustomTexturePresetText(preset));
    zq::fuzz::Require(zq::CustomTexturePresetText(back) == zq::CustomTexturePresetText(preset),
                      "a preset reads back as written");
    (void)zq::IniGetValue(text, "ViewTerrain");
    return 0;
}
