#include "AppManagement/TranslationStorage.h"

#include "AppManagement/SingletonAsset.h"

TranslationStorage& TranslationStorage::Instance() { return SingletonAsset<TranslationStorage>::Instance(); }

bool TranslationStorage::AddCustomString(const std::string& key)
{
    // The list is a public field: take in what was appended to it directly,
    // and start over when it was cut.
    if (customStringsIndexed_ > customStrings.size()) {
        customStringsIndex_.clear();
        customStringsIndexed_ = 0;
    }
    for (; customStringsIndexed_ < customStrings.size(); ++customStringsIndexed_) {
        customStringsIndex_.insert(customStrings[customStringsIndexed_]);
    }
    if (!customStringsIndex_.insert(key).second) {
        return false;
    }
    customStrings.push_back(key);
    ++customStringsIndexed_;
    return true;
}
