/*
 * Keeps scene elements in step with the current language: SetLanguage stores the language, runs
 * one Apply step per kind of bound element, and last calls Translate on the registered objects.
 * Texts and asset variants come from the storage's tables, which ImportDataFromJSON fills and
 * AddCustomString extends, while the bindings from elements to keys or authored assets belong to
 * the manager. The language value is the index into a row; a missing variant falls back to the
 * authored asset, a missing text to the key language's cell and then to the key. An import changes
 * the table alone, so labels show it at the next switch or Translate.
 */
#include "AppManagement/TranslationManager.h"

#include "AppManagement/ArabicShaper.h"
#include "AppManagement/TranslationDocument.h"
#include "UI/TextAuthoredAlignment.h"

#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <nlohmann/json.hpp> // translations document

#include <unicode/uchar.h> // white space of document cells
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>

using engine::Log;
using engine::ui::Text;
using engine::ui::TextAnchor;

namespace {

// Indexed by the Language value, so the order must follow the enum. The extra last entry names
// NbLanguage itself, which LanguageName accepts and IsValid rejects.
constexpr std::array<std::string_view, TranslationManager::NbLanguage + 1> MemberNames { "French", "English", "Spanish", "Italian",
    "German", "Dutch", "Romanian", "Polish", "Portuguese", "Turkish", "Arabic", "Bulgarian", "Croatian", "Czech", "Hebrew", "Hungarian",
    "Slovak", "Slovenian", "Greek", "Serbian", "Ukrainian", "Estonian", "Lithuanian", "Latvian", "Russian", "NbLanguage" };

// Set on a label when it is laid out for Arabic; laying it out for another language sets the
// spacing to 0, not to a remembered value.
constexpr float ArabicCharacterSpacing = -2.5f;

// The test to make before a language value is used as a column index; NbLanguage itself fails it.
bool IsValid(TranslationManager::Language language) { return language >= 0 && language < TranslationManager::NbLanguage; }

// Removes Unicode white space at both ends (no-break spaces included).
std::string TrimWhiteSpace(const std::string& s)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    const auto length = static_cast<int32_t>(s.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // Malformed UTF-8 gives a negative c. It counts as text, so trimming stops there and the
        // bytes are kept.
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        begin = next;
    }
    int32_t end = length;
    // For a text of blanks only, begin has already reached length, so this loop does not run and
    // the result is empty. Example: a space, "Prix" and a two-byte no-break space make 7 bytes;
    // begin becomes 1, end becomes 5, and substr(1, 4) returns "Prix".
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, 0, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) {
            break;
        }
        end = previous;
    }
    return s.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

// Makes language names comparable: " English\n" and "ENGLISH" both become "english". Trimming
// works on the view, so the string is copied once, after its ends are cut.
std::string AsciiLowerTrimmed(std::string_view s)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    std::string out(s);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Puts a '\r' after each '\n', so "a\nb" becomes "a\n\rb". The static Translate returns its text
// this way; the Apply steps set theirs without it.
std::string WithCarriageReturns(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        out.push_back(c);
        if (c == '\n') {
            out.push_back('\r');
        }
    }
    return out;
}

// Alignment helpers: a TextAnchor is one of three rows of left, centre, right.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }
// Integer division drops the column and keeps the row: 5 is the right of row 1, and 5 / 3 * 3 +
// LeftColumn gives 3, the left of that same row.
TextAnchor WithColumn(TextAnchor a, int column) { return static_cast<TextAnchor>(static_cast<int>(a) / 3 * 3 + column); }
constexpr int LeftColumn = 0, CenterColumn = 1, RightColumn = 2;

// Outside right-to-left languages a right-aligned label goes back to the
// alignment its TextAuthoredAlignment remembers, or to the left without one.
void LeaveRightAlignment(Text& label)
{
    // Left and centred labels keep their alignment, so calling this again on a label that has
    // already gone back to one of those changes nothing.
    if (Column(label.alignment) != RightColumn) {
        return;
    }
    auto* authored = label.GetComponent<TextAuthoredAlignment>();
    // Only the column comes from the remembered alignment; the row stays the label's current one.
    // The cast relies on HorizontalAlignment having the same numbers as the column constants
    // above.
    label.alignment = WithColumn(label.alignment, authored ? static_cast<int>(authored->HorizontalAlignment()) : LeftColumn);
}

// Compares by the object referred to and searches from the front, so its cost grows with the
// length of the exclude list, once per binding tested.
template<typename T>
bool IsIn(const std::vector<engine::Ref<T>>& list, const engine::Ref<T>& item)
{
    return std::any_of(list.begin(), list.end(), [&](const engine::Ref<T>& r) { return r.SameTarget(item); });
}

// Why a text did not read as a translations document.
enum class Refusal { None, Limits, NotJson, Shape, NoRows };

// Reads the document into records, moving its strings out of the parsed
// tree. Refusal::Shape, with `why`, when its shape is not that of a
// translations document ([], null, {"rows":...} with rowsData not an array,
// a row without a text key or with a cell that is not text).
Refusal ReadRows(nlohmann::json& doc, ExportStruct& out, std::string& why)
{
    if (!doc.is_object()) {
        why = "the document is not an object";
        return Refusal::Shape;
    }
    auto rows = doc.find("rows");
    if (rows == doc.end() || !rows->is_object()) {
        why = "rows is missing or not an object";
        // An absent rows member is NoRows, one of another type is Shape. The importer logs the two
        // differently, and neither imports anything.
        return rows == doc.end() ? Refusal::NoRows : Refusal::Shape;
    }
    auto rowsData = rows->find("rowsData");
    if (rowsData == rows->end() || rowsData->is_null()) {
        why = "rowsData is missing";
        return Refusal::NoRows;
    }
    if (!rowsData->is_array()) {
        why = "rowsData is not an array";
        return Refusal::Shape;
    }
    out.rows.rowsData.reserve(rowsData->size());
    int index = 0;
    for (auto& element : *rowsData) {
        ExportRow row;
        // A new StringsArray already has 25 empty cells. Without the clear, the document's cells
        // would be appended after them and every text would land in the wrong column.
        row.translatedStrings.strings.clear();
        // For an element that is not an object, end() is a placeholder; the is_object test comes
        // first in the condition below, so it is not dereferenced.
        auto key = element.is_object() ? element.find("key") : element.end();
        if (!element.is_object() || key == element.end() || !key->is_string()) {
            why = "row " + std::to_string(index) + " has no text key";
            // Rows read before the faulty one are still in out, so a caller may use out only when
            // the result is Refusal::None.
            return Refusal::Shape;
        }
        // get_ref gives a reference into the parsed tree, so the move takes the string out of the
        // node instead of copying it. The tree is not read again for this key.
        row.key = std::move(key->get_ref<std::string&>());
        auto cells = element.find("translatedStrings");
        // A row whose translatedStrings is absent or null is accepted with no cells. It overwrites
        // nothing on import, but can still add its key.
        if (cells != element.end() && !cells->is_null()) {
            auto strings = cells->is_object() ? cells->find("strings") : cells->end();
            if (!cells->is_object() || (strings != cells->end() && !strings->is_null() && !strings->is_array())) {
                why = "row " + std::to_string(index) + " has no list of strings";
                return Refusal::Shape;
            }
            if (strings != cells->end() && strings->is_array()) {
                row.translatedStrings.strings.reserve(strings->size());
                for (auto& cell : *strings) {
                    if (cell.is_string()) {
                        row.translatedStrings.strings.push_back(std::move(cell.get_ref<std::string&>()));
                    } else if (cell.is_null()) {
                        // A null cell reads as no text: the stored text stays.
                        row.translatedStrings.strings.emplace_back();
                    } else {
                        why = "row " + std::to_string(index) + " has a cell that is not a string";
                        return Refusal::Shape;
                    }
                }
            }
        }
        out.rows.rowsData.push_back(std::move(row));
        // Counts from 0, so "row 0" in a refusal is the first row of the document.
        ++index;
    }
    if (out.rows.rowsData.empty()) {
        why = "rowsData is empty";
        return Refusal::NoRows;
    }
    return Refusal::None;
}

// Runs three stages, limits, parse and shape. The first that fails decides the Refusal and fills
// why, and the later ones do not run.
Refusal ReadText(const std::string& text, ExportStruct& out, std::string& why)
{
    // Checked before the parser sees it: a text nested too deep would overflow the stack.
    if (!engine::JsonLimits::Check(text, why)) {
        return Refusal::Limits;
    }
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        why = e.what();
        return Refusal::NotJson;
    }
    return ReadRows(doc, out, why);
}

}

// Language table.

TranslationManager::TranslationManager()
{
    // The member map starts as a copy of the static table. GetLanguageInfo reads the table, so a
    // change to the map does not show there.
    const auto& table = LanguageTable();
    for (int i = 0; i < NbLanguage; ++i) {
        languageTranslations.emplace(static_cast<Language>(i), table[static_cast<size_t>(i)]);
    }
}

const std::array<TranslationManager::LanguageInfo, TranslationManager::NbLanguage>& TranslationManager::LanguageTable()
{
    // Row i belongs to language value i, in the same order as MemberNames; both must change
    // together when a language is added or moved. The table is built at the first call and shared
    // by all managers.
    static const std::array<LanguageInfo, NbLanguage> table { {
        { "Français", "fr" },
        { "English", "en" },
        { "Español", "es" },
        { "Italiano", "it" },
        { "Deutsch", "de" },
        { "Nederlands", "nl" },
        { "Română", "ro" },
        { "Polski", "pl" },
        { "Português", "pt" },
        { "Türkçe", "tr" },
        { "العربية", "ar" },
        { "Български", "bg" },
        { "Hrvatski", "hr" },
        { "Čeština", "cs" },
        { "עברית", "he" },
        { "Magyar", "hu" },
        { "Slovenčina", "sk" },
        { "Slovenščina", "sl" },
        { "Ελληνικά", "el" },
        { "Српски", "sr" },
        { "Українська", "uk" },
        { "Eesti", "et" },
        { "Lietuvių", "lt" },
        { "Latviešu", "lv" },
        { "Русский", "ru" },
    } };
    return table;
}

TranslationManager::LanguageInfo TranslationManager::GetLanguageInfo(Language language)
{
    // An invalid value, NbLanguage included, gives a default-made LanguageInfo instead of reading
    // past the table.
    return IsValid(language) ? LanguageTable()[static_cast<size_t>(language)] : LanguageInfo {};
}

std::string_view TranslationManager::LanguageName(Language language)
{
    return language >= 0 && language <= NbLanguage ? MemberNames[static_cast<size_t>(language)] : std::string_view {};
}

// Finds the current world's manager and remembers it in that world's slot. The result is null
// without a world or without a manager in it, so callers must test it.
TranslationManager* TranslationManager::instance()
{
    auto* world = engine::World::Current();
    if (!world) {
        return nullptr;
    }
    auto& slot = world->SingletonSlot<TranslationManager>();
    // An empty slot leads to a new search, so a call made before the manager exists does not stop
    // a later call from finding it.
    if (auto* cached = slot.Get()) {
        return static_cast<TranslationManager*>(cached);
    }
    auto* found = world->FindObjectOfType<TranslationManager>();
    slot = engine::Ref<engine::Component>(found);
    return found;
}

TranslationStorage& TranslationManager::GetStorage()
{
    // A storage that was set beforehand is kept; the shared instance is taken at the first use
    // otherwise.
    if (!storage) {
        storage = &TranslationStorage::Instance();
    }
    return *storage;
}

// Text.

const std::string& TranslationManager::Cell(const StringsArray& row, int index)
{
    // Static, because the function returns a reference and needs something that outlives the call
    // when the index is outside the row.
    static const std::string none;
    return index >= 0 && static_cast<size_t>(index) < row.strings.size() ? row.strings[static_cast<size_t>(index)] : none;
}

// Second choice for a text without a cell in the current language. With an empty key language cell
// too, the key itself is returned, so the gap shows up as a readable key instead of a blank label.
std::string TranslationManager::Fallback(const StringsArray& row, const std::string& key) const
{
    const std::string& cell = Cell(row, keyLanguage);
    return cell.empty() ? key : cell;
}

std::string TranslationManager::Translate(const std::string& key)
{
    auto* manager = instance();
    if (!manager) {
        return key;
    }
    const StringsArray* row = manager->GetStorage().stringsTranslations.Find(key);
    if (!row) {
        // A key without a row comes back exactly as passed in, with no carriage returns added.
        return key;
    }
    // A copy, since shaping replaces the text and the table must keep the unshaped one for the
    // next call.
    std::string text = Cell(*row, manager->currentLanguage);
    if (manager->currentLanguage == Arabic && !text.empty()) {
        text = ArabicShaper::Fix(text);
    }
    if (text.empty()) {
        // The fallback column is never shaped, even in Arabic.
        text = manager->Fallback(*row, key);
    }
    return WithCarriageReturns(text);
}

// Returns true when the key got a new row. The key is passed to the storage's own AddCustomString
// in both cases.
bool TranslationManager::AddCustomString(const std::string& key)
{
    auto& tables = GetStorage();
    tables.AddCustomString(key);
    // An existing row is left alone: setting a new one would wipe its translations.
    if (tables.stringsTranslations.Contains(key)) {
        return false;
    }
    // The new row has 25 empty cells, so the key translates to itself until an import fills some
    // of them.
    tables.stringsTranslations.Set(key, StringsArray {});
    return true;
}

// Reads a document without changing the tables or logging. On failure the result is empty and
// error holds the reason.
std::optional<ExportStruct> TranslationManager::ReadDocument(const std::string& text, std::string& error)
{
    ExportStruct read;
    if (ReadText(text, read, error) != Refusal::None) {
        return std::nullopt;
    }
    return read;
}

void TranslationManager::ImportDataFromJSON(const std::string& document, bool addNewStrings)
{
    ExportStruct read;
    std::string why;
    switch (ReadText(document, read, why)) {
    case Refusal::None:
        break;
    case Refusal::NotJson:
        Log::Error("[TranslationManager] Exception during deserialize json : " + Log::CutLine(document));
        return;
    case Refusal::NoRows:
        Log::Error("[TranslationManager] Error on deserialize json : " + Log::CutLine(document));
        return;
    case Refusal::Limits:
    case Refusal::Shape:
        // A document of the wrong shape is refused whole, so the table never
        // holds half an import.
        Log::Error("[TranslationManager] Translations document refused (" + why + "), nothing imported");
        return;
    }
    const auto& rows = read.rows.rowsData;
    // front() needs at least one row, which holds here because an empty rowsData was refused as
    // NoRows above. The count logged is that of the first row; other rows may differ.
    Log::Info("[TranslationManager] Import JSON : language in app : " + std::string(LanguageName(NbLanguage)) + " language in json "
        + std::to_string(rows.front().translatedStrings.strings.size()));
    auto& table = GetStorage().stringsTranslations;
    for (const auto& row : rows) {
        if (!table.Contains(row.key)) {
            // Without addNewStrings an import only updates keys that are already in the table;
            // rows with unknown keys are passed over silently.
            if (!addNewStrings) {
                continue;
            }
            const bool added = AddCustomString(row.key);
            Log::Info("[TranslationManager] Import JSON : Add custom string : " + row.key + " => " + (added ? "True" : "False"));
        }
        // Looked up after the possible insertion, so the row exists and the pointer was not taken
        // before the table grew.
        StringsArray* stored = table.Find(row.key);
        const auto& cells = row.translatedStrings.strings;
        // Stops at the shorter of the two rows. With 3 cells in the document and 25 stored,
        // columns 3 to 24 keep their texts; a 26th cell in the document is ignored.
        for (size_t i = 0; i < cells.size() && i < stored->strings.size(); ++i) {
            // A cell of blanks only carries no text either: it must not wipe the stored one.
            std::string trimmed = TrimWhiteSpace(cells[i]);
            if (!trimmed.empty()) {
                stored->strings[i] = std::move(trimmed);
            }
        }
    }
    // Counts the rows of the document, including those skipped for an unknown key.
    Log::Info("[TranslationManager] JSON Imported : " + std::to_string(rows.size()));
}

// Formats the magnitude and puts the sign before the dollar: -3.5 gives "- $3.50", 3.5 gives
// "$3.50" and 12 gives "$12".
std::string TranslationManager::FormatPrice(float value)
{
    const float magnitude = std::fabs(value);
    std::string digits;
    // Tested first because infinity equals its own floor and would otherwise be formatted as a
    // whole number.
    if (!std::isfinite(magnitude)) {
        digits = std::isnan(magnitude) ? "NaN" : "Infinity";
    } else if (magnitude != std::floor(magnitude)) {
        // A float with a fraction is below 8388608 (2 to the 23rd), so its text fits easily. The
        // choice of format is made before rounding: 2.999 prints as "3.00", while 3 prints as "3".
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(magnitude));
        digits = buffer;
    } else {
        char buffer[64];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
        digits.assign(buffer, result.ptr);
    }
    // NaN and negative zero are not below 0, so they get no minus sign; negative infinity gives "-
    // $Infinity".
    return std::string(value < 0.0f ? "- " : "") + "$" + digits;
}

// Language switch.

void TranslationManager::SetLanguage(const std::string& languageName)
{
    // Matched against MemberNames, not the native names: " turkish " selects Turkish, while
    // "Türkçe" matches nothing and ends as English.
    const std::string wanted = AsciiLowerTrimmed(languageName);
    Language chosen = English;
    // Stops before NbLanguage, so the last entry of MemberNames cannot be chosen by name.
    for (int i = 0; i < NbLanguage; ++i) {
        if (AsciiLowerTrimmed(MemberNames[static_cast<size_t>(i)]) == wanted) {
            chosen = static_cast<Language>(i);
            break;
        }
    }
    SetLanguage(chosen);
}

void TranslationManager::SetLanguage(Language language)
{
    if (!IsValid(language)) {
        // Every per-language table has 25 columns: anything else would read past them.
        Log::Warning("[TranslationManager] Unknown language " + std::to_string(static_cast<int>(language)) + ", English used");
        language = English;
    }
    // Stored before the steps because the Apply steps read it. It stays set when a step throws,
    // and what the earlier steps changed stays too.
    currentLanguage = language;
    Log::Info("[TranslationManager] Language set to " + std::string(LanguageName(language)));
    // Registered screen parts run code of their own; a failure there ends
    // the switch, and the next switch starts over.
    try {
        ApplyPlainTexts();
        ApplySceneTexts();
        ApplyScreenTexts();
        ApplyImages();
        ApplyAudioSources();
        ApplyVideoPlayers();
        ApplyMaterialTextures();
        ApplyObjectVariants();
        TranslateRegisteredObjects();
    } catch (const std::exception& e) {
        Log::Error(std::string("Translation Manager : error on set Language -> ") + e.what());
    }
}

// Lays out a label by the same rules as ApplyScreenTexts but does not set its text. It serves
// labels whose owner fills them, as TranslateText does.
void TranslationManager::UpdateTextUIForArabic(Text& label) const
{
    const bool arabic = currentLanguage == Arabic;
    label.isRightToLeftText = arabic;
    label.characterSpacing = arabic ? ArabicCharacterSpacing : 0.0f;
    if (arabic) {
        if (Column(label.alignment) == LeftColumn) {
            // Example: alignment 3, left of row 1, becomes 3 / 3 * 3 + 2 = 5. Leaving Arabic turns
            // 5 back into 3 when no TextAuthoredAlignment says otherwise.
            label.alignment = WithColumn(label.alignment, RightColumn);
        }
    } else {
        LeaveRightAlignment(label);
    }
}

// Runtime registry.

void TranslationManager::AddRuntimeObjectToTranslate(ITranslatedObject* object)
{
    if (!object) {
        return;
    }
    // A cast across from the interface to the engine's base class. The Ref made from it shows
    // whether the object still exists, which the raw interface pointer cannot.
    auto* engineObject = dynamic_cast<engine::Object*>(object);
    if (!engineObject) {
        Log::Error("[TranslationManager] Only components can register to be translated");
        return;
    }
    // Shared so that the list and a snapshot taken during a switch see the same removed flag.
    auto entry = std::make_shared<Registration>();
    entry->handle = engine::Ref<engine::Object>(engineObject);
    entry->object = object;
    // Duplicates are not filtered: an object added twice is translated twice per switch and needs
    // two removals.
    translatedObjects.push_back(std::move(entry));
}

void TranslationManager::RemoveRuntimeObjectToTranslate(ITranslatedObject* object)
{
    // Entries that are not live are passed over, so the address of a destroyed object cannot match
    // a newer one placed there. A null or unregistered object finds nothing and the call has no
    // effect.
    auto it = std::find_if(translatedObjects.begin(), translatedObjects.end(),
        [object](const std::shared_ptr<Registration>& r) { return r->Live() && r->object == object; });
    if (it != translatedObjects.end()) {
        // The flag tells a switch walking its snapshot to pass this one by.
        (*it)->removed = true;
        translatedObjects.erase(it);
    }
}

// Counts live entries instead of taking the list's size, because entries of destroyed objects stay
// in the list until the next TranslateRegisteredObjects.
size_t TranslationManager::RuntimeObjectCount() const
{
    return static_cast<size_t>(
        std::count_if(translatedObjects.begin(), translatedObjects.end(), [](const std::shared_ptr<Registration>& r) { return r->Live(); }));
}

void TranslationManager::TranslateRegisteredObjects()
{
    // Walk a snapshot: a registrant may add or remove registrations, or
    // destroy other ones, from its own Translate.
    const auto snapshot = translatedObjects;
    for (const auto& entry : snapshot) {
        // Tested right before the call, since the Translate of an earlier entry may have removed
        // or destroyed this one.
        if (entry->Live()) {
            entry->object->Translate();
        } else if (!entry->removed) {
            entry->removed = true; // destroyed without removing itself
        }
    }
    // Clears dead entries after the walk; this does not affect the snapshot, which holds its own
    // pointers.
    std::erase_if(translatedObjects, [](const std::shared_ptr<Registration>& r) { return !r->Live(); });
}

// Bound scene elements, one step per kind, in the order of a switch.

const StringsArray* TranslationManager::BoundRow(
    const engine::Ref<Text>& label, const std::string& key, const std::vector<engine::Ref<Text>>& excludes) const
{
    // The common filter of the three text steps. An unset label, an empty key, an excluded label
    // or an unknown key gives null, and the step then leaves that label as it is.
    if (!label || key.empty() || IsIn(excludes, label)) {
        return nullptr;
    }
    return GetStorage().stringsTranslations.Find(key);
}

// Plain labels get the stored text as it is: this step does no shaping and leaves alignment and
// direction alone, in Arabic too.
void TranslationManager::ApplyPlainTexts()
{
    for (const auto& [label, key] : uiTexts) {
        if (const StringsArray* row = BoundRow(label, key, uiTextsExcludes)) {
            const std::string& cell = Cell(*row, currentLanguage);
            label->SetText(cell.empty() ? Fallback(*row, key) : cell);
        }
    }
}

void TranslationManager::ApplySceneTexts()
{
    const bool arabic = currentLanguage == Arabic;
    for (const auto& [label, key] : uiSdfTexts) {
        const StringsArray* row = BoundRow(label, key, uiSdfTextsExcludes);
        if (!row) {
            continue;
        }
        label->characterSpacing = arabic ? ArabicCharacterSpacing : 0.0f;
        // Copied because shaping changes it, while the table must keep the unshaped text for later
        // switches.
        std::string cell = Cell(*row, currentLanguage);
        if (arabic) {
            // A label standing in the scene reads from its right edge, centred ones included.
            if (Column(label->alignment) != RightColumn) {
                label->alignment = WithColumn(label->alignment, RightColumn);
            }
            label->isRightToLeftText = true;
            if (!cell.empty()) {
                cell = ArabicShaper::Fix(cell);
            }
        } else {
            LeaveRightAlignment(*label);
            label->isRightToLeftText = false;
        }
        // With an empty cell the fallback goes in unshaped, although the label has already been
        // laid out for the current language.
        label->SetText(cell.empty() ? Fallback(*row, key) : cell);
    }
}

// Differs from ApplySceneTexts in Arabic in two ways: the text is shaped with FixLines, and
// centred labels are not moved to the right.
void TranslationManager::ApplyScreenTexts()
{
    const bool arabic = currentLanguage == Arabic;
    for (const auto& [label, key] : uiSdfTextUIs) {
        const StringsArray* row = BoundRow(label, key, uiSdfTextUIsExcludes);
        if (!row) {
            continue;
        }
        std::string cell = Cell(*row, currentLanguage);
        label->isRightToLeftText = arabic;
        // The empty test keeps a missing translation empty, so the fallback below is still chosen.
        if (arabic && !cell.empty()) {
            cell = ArabicShaper::FixLines(cell, false);
        }
        label->characterSpacing = arabic ? ArabicCharacterSpacing : 0.0f;
        if (arabic) {
            // A centred screen label stays centred.
            if (Column(label->alignment) == LeftColumn) {
                label->alignment = WithColumn(label->alignment, RightColumn);
            }
        } else {
            LeaveRightAlignment(*label);
        }
        label->SetText(cell.empty() ? Fallback(*row, key) : cell);
    }
}

void TranslationManager::ApplyImages()
{
    auto& table = GetStorage().spritesTranslations;
    for (const auto& [image, picture] : uiImages) {
        if (!image || !picture || IsIn(uiImagesExcludes, image)) {
            continue;
        }
        // Looked up by the authored picture held in the binding, not by what the image shows now,
        // so switching from one language to another does not depend on the previous one.
        const SpritesArray* row = table.Find(picture);
        if (!row) {
            continue;
        }
        const auto index = static_cast<size_t>(currentLanguage);
        // Mixing a shared pointer with nullptr makes the conditional a temporary, whose life the
        // const reference extends to the end of the loop body.
        const auto& entry = index < row->sprites.size() ? row->sprites[index] : nullptr;
        image->sprite = entry ? *entry : *picture;
    }
}

void TranslationManager::ApplyAudioSources()
{
    auto& table = GetStorage().audioClipsTranslations;
    for (const auto& [source, clip] : audioSources) {
        if (!source || !clip || IsIn(audioSourcesExcludes, source)) {
            continue;
        }
        // Without a row the source is not touched. With a row but an empty entry, the authored
        // clip is set again, which undoes the variant of an earlier language.
        if (const AudioClipsArray* row = table.Find(clip)) {
            const auto index = static_cast<size_t>(currentLanguage);
            const auto& entry = index < row->clips.size() ? row->clips[index] : nullptr;
            // Only the clip changes; playback is the owner's business.
            source->SetClip(entry ? entry : clip);
        }
    }
}

void TranslationManager::ApplyVideoPlayers()
{
    auto& table = GetStorage().videoClipsTranslations;
    for (const auto& [player, clip] : videoPlayers) {
        if (!player || !clip || IsIn(videoPlayersExcludes, player)) {
            continue;
        }
        // Same rule as for audio: no row leaves the player alone, an empty entry brings back the
        // authored clip.
        if (const VideoClipsArray* row = table.Find(clip)) {
            const auto index = static_cast<size_t>(currentLanguage);
            const auto& entry = index < row->clips.size() ? row->clips[index] : nullptr;
            player->SetClip(entry ? entry : clip);
        }
    }
}

void TranslationManager::ApplyMaterialTextures()
{
    auto& tables = GetStorage();
    // Unlike the other bindings, those of materials are in the storage, not in the manager.
    for (const auto& [weakMaterial, texture] : tables.materials) {
        // Bindings hold materials weakly. The locked pointer keeps the material alive through the
        // call, and an expired one is skipped.
        auto material = weakMaterial.lock();
        if (!material || !texture) {
            continue;
        }
        if (const TexturesArray* row = tables.texturesTranslations.Find(texture)) {
            const auto index = static_cast<size_t>(currentLanguage);
            const auto& entry = index < row->textures.size() ? row->textures[index] : nullptr;
            material->SetMainTexture(entry ? entry : texture);
        }
    }
}

void TranslationManager::ApplyObjectVariants()
{
    const auto index = static_cast<size_t>(currentLanguage);
    // Walk a copy: activating a variant runs its components' enable steps,
    // which may change the bindings.
    const auto entries = sceneObjectsTranslations.Entries();
    for (const auto& [object, variants] : entries) {
        // Tested inside the loop because activating an earlier variant may have destroyed this
        // object.
        if (!object) {
            continue;
        }
        // Null when the list is too short for the language or its entry is unset; the authored
        // object is then the one to show.
        engine::SceneObject* chosen = index < variants.sceneObjects.size() ? variants.sceneObjects[index].Get() : nullptr;
        if (!chosen) {
            object->SetActive(true);
            continue;
        }
        // The authored object gives way to its variant. The loop then sets each variant that is
        // present, so the one chosen by an earlier switch goes off.
        object->SetActive(false);
        for (size_t i = 0; i < variants.sceneObjects.size(); ++i) {
            engine::SceneObject* variant = variants.sceneObjects[i].Get();
            if (!variant) {
                // A hole in the variants is a data fault of that entry only;
                // the other variants and bindings still switch.
                Log::Error("[TranslationManager] " + object->Path() + " has no variant for "
                    + std::string(LanguageName(static_cast<Language>(i))) + ", skipped");
                continue;
            }
            variant->SetActive(variant == chosen);
        }
    }
}

// Asset variants and queries.

namespace {
// The lookup shared by the three asset overloads of Translate; member says which list of the row
// to read. A missing row, a short list or an empty entry returns the asset passed in, so the
// result is null only for a null asset.
template<typename Table, typename Asset>
Asset VariantOf(const Table& table, const Asset& asset, TranslationManager::Language language, auto member)
{
    if (!asset) {
        return asset;
    }
    const auto* row = table.Find(asset);
    if (!row) {
        return asset;
    }
    const auto& list = (*row).*member;
    const auto index = static_cast<size_t>(language);
    return index < list.size() && list[index] ? list[index] : asset;
}

// Appends the owners of elements that still exist and are bound to the asset. Exclude lists play
// no part, and an owner with two matching elements appears twice.
template<typename Dictionary, typename Asset>
void CollectBoundTo(const Dictionary& bindings, const Asset& asset, std::vector<engine::SceneObject*>& out)
{
    for (const auto& [element, bound] : bindings) {
        if (element && bound == asset) {
            out.push_back(&element->Owner());
        }
    }
}

// Compares the bound value alone, so a binding counts even when its element is gone, unlike in
// CollectBoundTo. Keys match by text; assets match when they are the same object, not when their
// contents are equal.
template<typename Dictionary, typename Asset>
bool AnyBoundTo(const Dictionary& bindings, const Asset& asset)
{
    return std::any_of(bindings.begin(), bindings.end(), [&](const auto& entry) { return entry.second == asset; });
}
}

// Returns the variant for this manager's language and changes no element. The static text overload
// finds its manager through instance() instead.
std::shared_ptr<const engine::AudioClip> TranslationManager::Translate(const std::shared_ptr<const engine::AudioClip>& clip) const
{
    return VariantOf(GetStorage().audioClipsTranslations, clip, currentLanguage, &AudioClipsArray::clips);
}

std::shared_ptr<const engine::VideoClip> TranslationManager::Translate(const std::shared_ptr<const engine::VideoClip>& clip) const
{
    return VariantOf(GetStorage().videoClipsTranslations, clip, currentLanguage, &VideoClipsArray::clips);
}

std::shared_ptr<const engine::ui::Sprite> TranslationManager::Translate(const std::shared_ptr<const engine::ui::Sprite>& picture) const
{
    return VariantOf(GetStorage().spritesTranslations, picture, currentLanguage, &SpritesArray::sprites);
}

// Results come in the order plain, scene, then screen labels. The pointers do not own the objects,
// so use them before the scene can change.
std::vector<engine::SceneObject*> TranslationManager::GetSceneObjects(const std::string& key) const
{
    std::vector<engine::SceneObject*> out;
    CollectBoundTo(uiTexts, key, out);
    CollectBoundTo(uiSdfTexts, key, out);
    CollectBoundTo(uiSdfTextUIs, key, out);
    return out;
}

std::vector<engine::SceneObject*> TranslationManager::GetSceneObjects(const std::shared_ptr<const engine::AudioClip>& clip) const
{
    std::vector<engine::SceneObject*> out;
    CollectBoundTo(audioSources, clip, out);
    return out;
}

std::vector<engine::SceneObject*> TranslationManager::GetSceneObjects(const std::shared_ptr<const engine::VideoClip>& clip) const
{
    std::vector<engine::SceneObject*> out;
    CollectBoundTo(videoPlayers, clip, out);
    return out;
}

std::vector<engine::SceneObject*> TranslationManager::GetSceneObjects(const std::shared_ptr<const engine::ui::Sprite>& picture) const
{
    std::vector<engine::SceneObject*> out;
    CollectBoundTo(uiImages, picture, out);
    return out;
}

// Searches the three kinds of labels in turn and stops at the first match; the table itself is not
// asked whether the key has a row.
bool TranslationManager::CheckStringIsPresentInElements(const std::string& key) const
{
    return AnyBoundTo(uiTexts, key) || AnyBoundTo(uiSdfTexts, key) || AnyBoundTo(uiSdfTextUIs, key);
}

bool TranslationManager::CheckAudioClipIsPresentInElements(const std::shared_ptr<const engine::AudioClip>& clip) const
{
    return AnyBoundTo(audioSources, clip);
}

bool TranslationManager::CheckVideoClipIsPresentInElements(const std::shared_ptr<const engine::VideoClip>& clip) const
{
    return AnyBoundTo(videoPlayers, clip);
}

bool TranslationManager::CheckSpriteIsPresentInElements(const std::shared_ptr<const engine::ui::Sprite>& picture) const
{
    return AnyBoundTo(uiImages, picture);
}

bool TranslationManager::CheckIfTextureIsUsedInMaterials(const std::shared_ptr<engine::Texture2D>& texture) const
{
    // A binding whose material has expired still counts, since only its texture is compared.
    return AnyBoundTo(GetStorage().materials, texture);
}

// Writes back what the bindings hold, with no saved state involved. currentLanguage is not
// changed, so calling SetLanguage afterwards applies the translations again.
void TranslationManager::RestoreOriginals()
{
    for (const auto& [label, key] : uiTexts) {
        // Excluded elements are skipped here as in the switch, which did not change them either.
        if (label && !IsIn(uiTextsExcludes, label)) {
            // The binding holds the key, not an authored text, so the label shows the key itself.
            label->SetText(key);
        }
    }
    for (const auto& [image, picture] : uiImages) {
        if (image && picture && !IsIn(uiImagesExcludes, image)) {
            image->sprite = *picture;
        }
    }
    for (const auto& [weakMaterial, texture] : GetStorage().materials) {
        if (auto material = weakMaterial.lock()) {
            material->SetMainTexture(texture);
        }
    }
    for (const auto& [source, clip] : audioSources) {
        if (source && !IsIn(audioSourcesExcludes, source)) {
            source->SetClip(clip);
        }
    }
    for (const auto& [player, clip] : videoPlayers) {
        if (player && !IsIn(videoPlayersExcludes, player)) {
            player->SetClip(clip);
        }
    }
}
