/*
 * Imports the model at most once per entry: the attempt is noted before the import, so a failure
 * is remembered as well and later calls only warn again.
 */
#include "Tools/ScreenshotCarEntry.h"

#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"

std::shared_ptr<engine::ModelAsset> ScreenshotCarEntry::Load(std::string_view logName)
{
    if (!tried_) {
        tried_ = true;
        loaded_ = engine::GltfImporter::ImportGlbFile(carTemplate);
    }
    if (!loaded_) {
        engine::Log::Warning(std::string(logName) + ": cannot load the car of " + name);
    }
    return loaded_;
}
