/*
 * Finds the file of the font that fontconfig matches best to a family name, which may be a
 * substitute from another family; empty when there is none.
 */
#include "platform/FontFile.h"

#include <fontconfig/fontconfig.h>

#include <memory>

std::string FontFile::ForFamily(const std::string& family) {
  using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
  const Pattern wanted(FcPatternCreate(), &FcPatternDestroy);
  if (!wanted) return {};
  FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // FcFontMatch expects both substitutions to have been made on the pattern.
  FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  const Pattern match(FcFontMatch(nullptr, wanted.get(), &result), &FcPatternDestroy);
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch ||
      file == nullptr) {
    return {};
  }
  // The path belongs to match, so it is copied out before match is destroyed.
  return reinterpret_cast<const char*>(file);
}
