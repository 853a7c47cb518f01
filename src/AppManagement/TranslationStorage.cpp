#include "AppManagement/TranslationStorage.h"

#include "AppManagement/SingletonAsset.h"

TranslationStorage& TranslationStorage::Instance() { return SingletonAsset<TranslationStorage>::Instance(); }
