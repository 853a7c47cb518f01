#pragma once

#include "engine/text/FontFace.h"
#include "engine/text/TextTypes.h"

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A named font asset, what `<font="Name">` selects: per style a chain of
// faces tried in order, so that one asset covers Latin, Greek, Cyrillic,
// Hebrew and Arabic. Face ids index FontLibrary::Face.
struct FontAsset {
    std::string name;
    std::array<std::vector<int>, FontStyleCount> chains;

    // The chain of a style, or the Regular chain when that style has none.
    const std::vector<int>& Chain(FontStyle style) const;
};

// The fonts of the UI: loads font files, checks them, and names the assets
// that labels refer to. LoadSystemFonts gives the standard set from the
// Debian font packages (Noto first, DejaVu as the last fallback):
//   "NotoSans"       the default; Noto Sans, Noto Sans Arabic, Noto Sans Hebrew, DejaVu Sans
//   "NotoSans-Bold"  the same chain in bold
//   "DejaVuSans"     DejaVu Sans alone
// Main thread only.
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Loads the standard assets from `fontRoot` (which holds the packages'
    // noto/ and dejavu/ folders). Missing files are logged and skipped;
    // false when not a single face could be loaded.
    bool LoadSystemFonts(const std::filesystem::path& fontRoot = "/usr/share/fonts/truetype");

    // Loads one font file and returns its face id; the same file twice gives
    // the same id. -1 with a log line when the file is not a usable font.
    int LoadFace(const std::filesystem::path& file);

    // Adds or replaces an asset; ids that are not loaded faces are dropped.
    // False when the Regular chain ends up empty. The first asset added
    // becomes the default.
    bool AddAsset(const FontAsset& asset);
    // Makes `alias` select the same faces as `target`; false when `target`
    // is unknown.
    bool AddAlias(std::string_view alias, std::string_view target);
    bool SetDefaultAsset(std::string_view name);

    // Null when no asset has that name (names compare exactly).
    const FontAsset* FindAsset(std::string_view name) const;
    // The named asset; an unknown name gives the default asset and a log
    // line (once per name). An empty name is the default without a log.
    // Null only when the library holds no asset at all.
    const FontAsset* ResolveAsset(std::string_view name) const;
    const FontAsset* DefaultAsset() const;

    const FontFace* Face(int id) const;
    int FaceCount() const { return static_cast<int>(faces_.size()); }

private:
    struct FreeTypeHandle;

    std::unique_ptr<FreeTypeHandle> freeType_;
    std::vector<std::unique_ptr<FontFace>> faces_;
    std::map<std::filesystem::path, int> faceByPath_;
    std::map<std::string, FontAsset, std::less<>> assets_;
    std::string defaultAsset_;
    mutable std::set<std::string, std::less<>> reportedUnknown_;
};

}
