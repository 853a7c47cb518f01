#pragma once

#include "AppManagement/SerializableDictionary.h"

#include "engine/render/Texture2D.h"

#include <memory>
#include <string>

// Per lower-case texture name, the light default texture shipped in a car model.
using NameToTexture = SerializableDictionary<std::string, std::shared_ptr<engine::Texture2D>>;
