#pragma once

// A screen part that applies the current language to itself again whenever
// the language changes. Implementers are components: they register with
// TranslationManager::AddRuntimeObjectToTranslate when enabled or built and
// remove themselves with RemoveRuntimeObjectToTranslate.
class ITranslatedObject {
public:
    virtual ~ITranslatedObject() = default;
    virtual void Translate() = 0;
};
