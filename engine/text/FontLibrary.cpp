/*
 * Owns the loaded faces and the named assets built on them. A face's id is its position in faces_,
 * and faces are not removed before destruction, so an id stays valid once given out.
 * LoadSystemFonts turns files into ids with LoadFace and registers the chains through AddAsset,
 * which is also where aliases end up, so stored chains hold only ids of loaded faces. Text code
 * then goes from a name to an asset, to a style's chain, to a face.
 */
#include "engine/text/FontLibrary.h"

#include "engine/core/Log.h"

#include <ft2build.h> // the FreeType library handle shared by every face
#include FT_FREETYPE_H

namespace engine {

// Keeps the FreeType type out of the header. The library pointer is null when initialisation
// failed, and then there is nothing to close.
struct FontLibrary::FreeTypeHandle {
    FT_Library library { nullptr };
    ~FreeTypeHandle()
    {
        if (library) {
            FT_Done_FreeType(library);
        }
    }
};

const std::vector<int>& FontAsset::Chain(FontStyle style) const
{
    // The style's value is the array index, so the braced chain lists in LoadSystemFonts must
    // follow the order of the enum.
    const auto& chain = chains[static_cast<int>(style)];
    if (!chain.empty()) {
        return chain;
    }
    // Bold italic falls back to bold before regular: weight shows more.
    if (style == FontStyle::BoldItalic && !chains[static_cast<int>(FontStyle::Bold)].empty()) {
        return chains[static_cast<int>(FontStyle::Bold)];
    }
    return chains[static_cast<int>(FontStyle::Regular)];
}

FontLibrary::FontLibrary()
    : freeType_(std::make_unique<FreeTypeHandle>())
{
    if (FT_Error error = FT_Init_FreeType(&freeType_->library)) {
        // The null marks the library as unusable: LoadFace then returns -1 for new files instead
        // of calling FreeType.
        freeType_->library = nullptr;
        Log::Error("[FontLibrary] FreeType init failed, error " + std::to_string(error));
    }
}

// Faces must go before the FreeType library that made them.
FontLibrary::~FontLibrary()
{
    faces_.clear();
}

bool FontLibrary::LoadSystemFonts(const std::filesystem::path& fontRoot)
{
    const auto noto = fontRoot / "noto";
    const auto dejavu = fontRoot / "dejavu";
    // A file that fails to load is left out and the others keep their order, so a missing font
    // costs only its own place in the fallback.
    auto chain = [&](std::initializer_list<std::filesystem::path> files) {
        std::vector<int> ids;
        for (const auto& file : files) {
            const int id = LoadFace(file);
            if (id >= 0) {
                ids.push_back(id);
            }
        }
        return ids;
    };
    // Noto Sans covers Latin, Greek and Cyrillic; Arabic and Hebrew have
    // their own files; DejaVu catches whatever symbol Noto lacks. Noto has
    // no Arabic or Hebrew italics, so the italic chains use the uprights.
    const auto regular = chain({ noto / "NotoSans-Regular.ttf", noto / "NotoSansArabic-Regular.ttf",
        noto / "NotoSansHebrew-Regular.ttf", dejavu / "DejaVuSans.ttf" });
    const auto bold = chain({ noto / "NotoSans-Bold.ttf", noto / "NotoSansArabic-Bold.ttf",
        noto / "NotoSansHebrew-Bold.ttf", dejavu / "DejaVuSans-Bold.ttf" });
    // Files named in several chains are loaded once, since LoadFace returns the known id for a
    // path it has already loaded.
    const auto italic = chain({ noto / "NotoSans-Italic.ttf", noto / "NotoSansArabic-Regular.ttf",
        noto / "NotoSansHebrew-Regular.ttf", dejavu / "DejaVuSans-Oblique.ttf" });
    const auto boldItalic = chain({ noto / "NotoSans-BoldItalic.ttf", noto / "NotoSansArabic-Bold.ttf",
        noto / "NotoSansHebrew-Bold.ttf", dejavu / "DejaVuSans-BoldOblique.ttf" });
    const auto dejavuRegular = chain({ dejavu / "DejaVuSans.ttf" });
    const auto dejavuBold = chain({ dejavu / "DejaVuSans-Bold.ttf" });
    const auto dejavuItalic = chain({ dejavu / "DejaVuSans-Oblique.ttf" });
    const auto dejavuBoldItalic = chain({ dejavu / "DejaVuSans-BoldOblique.ttf" });

    AddAsset(FontAsset { "NotoSans", { regular, bold, italic, boldItalic } });
    // The Regular slot holds the bold chain, so unstyled text in this asset is bold, and asking
    // for bold changes nothing further.
    AddAsset(FontAsset { "NotoSans-Bold", { bold, bold, boldItalic, boldItalic } });
    AddAsset(FontAsset { "DejaVuSans", { dejavuRegular, dejavuBold, dejavuItalic, dejavuBoldItalic } });
    if (faces_.empty()) {
        Log::Error("[FontLibrary] No font could be loaded from " + fontRoot.string());
        return false;
    }
    // AddAsset makes only the first asset the default, so this puts NotoSans in place even if
    // another was added earlier. Without NotoSans the existing default stays.
    if (FindAsset("NotoSans")) {
        SetDefaultAsset("NotoSans");
    }
    return true;
}

int FontLibrary::LoadFace(const std::filesystem::path& file)
{
    // Paths are compared as written, so two spellings of one file become two faces. Failures are
    // not remembered, and a later call tries the file again.
    if (auto it = faceByPath_.find(file); it != faceByPath_.end()) {
        return it->second;
    }
    if (!freeType_->library) {
        return -1;
    }
    // The id is the slot the face is about to take, so nothing may be added to faces_ before the
    // push_back below. A failed load uses up no id.
    const int id = static_cast<int>(faces_.size());
    auto face = FontFace::Load(freeType_->library, id, file);
    if (!face) {
        return -1;
    }
    faces_.push_back(std::move(face));
    faceByPath_.emplace(file, id);
    return id;
}

bool FontLibrary::AddAsset(const FontAsset& asset)
{
    FontAsset checked { asset.name, {} };
    for (int style = 0; style < FontStyleCount; ++style) {
        for (int id : asset.chains[style]) {
            if (Face(id)) {
                checked.chains[style].push_back(id);
            }
        }
    }
    // Index 0 is the Regular chain, the last resort of FontAsset::Chain, so it must not be empty.
    // A refused asset leaves an earlier one of the same name untouched.
    if (checked.chains[0].empty()) {
        Log::Warning("[FontLibrary] Font asset \"" + asset.name + "\" has no usable regular face");
        return false;
    }
    // Replacing assigns into the existing map node, so pointers from FindAsset stay valid but then
    // show the new chains.
    assets_.insert_or_assign(asset.name, std::move(checked));
    if (defaultAsset_.empty()) {
        defaultAsset_ = asset.name;
    }
    return true;
}

bool FontLibrary::AddAlias(std::string_view alias, std::string_view target)
{
    const FontAsset* found = FindAsset(target);
    if (!found) {
        Log::Warning("[FontLibrary] Cannot alias \"" + std::string(alias) + "\": unknown font asset \"" + std::string(target) + "\"");
        return false;
    }
    // The alias is a copy: replacing the target later does not change it.
    FontAsset copy = *found;
    copy.name = std::string(alias);
    return AddAsset(copy);
}

bool FontLibrary::SetDefaultAsset(std::string_view name)
{
    // Only known names are accepted and assets are not removed, so a default, once set, can be
    // found.
    if (!FindAsset(name)) {
        return false;
    }
    defaultAsset_ = std::string(name);
    return true;
}

const FontAsset* FontLibrary::FindAsset(std::string_view name) const
{
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : &it->second;
}

const FontAsset* FontLibrary::ResolveAsset(std::string_view name) const
{
    if (!name.empty()) {
        if (const FontAsset* asset = FindAsset(name)) {
            return asset;
        }
        // insert reports true only the first time a name goes in, which limits the warning to one
        // per name.
        if (reportedUnknown_.insert(std::string(name)).second) {
            Log::Warning("[FontLibrary] Unknown font asset \"" + std::string(name) + "\", using \"" + defaultAsset_ + "\"");
        }
    }
    return DefaultAsset();
}

const FontAsset* FontLibrary::DefaultAsset() const
{
    return FindAsset(defaultAsset_);
}

const FontFace* FontLibrary::Face(int id) const
{
    // LoadFace's -1 gives null here; AddAsset relies on this to drop ids that are not loaded.
    if (id < 0 || id >= static_cast<int>(faces_.size())) {
        return nullptr;
    }
    return faces_[static_cast<std::size_t>(id)].get();
}

}
