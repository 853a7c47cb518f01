#pragma once

namespace engine::glsl {

// GLSL 330 sources of the built-in shaders. Lighting is linear; lit
// shaders tone-map and gamma-encode at the end, unlit and UI ones write
// authored (gamma) colours as they are, so flat colours stay exact.
// Fragment sources that use Common start without a #version line: they
// compile as Version, Common, then the body.
extern const char* const Version;
extern const char* const Common;
// Put between Common and the body of the studio bake's fragment shaders.
extern const char* const Bake;
extern const char* const LitVertex;
extern const char* const LitFragment;
extern const char* const UnlitVertex;
extern const char* const UnlitFragment;
extern const char* const UiVertex;
extern const char* const UiFragment;
extern const char* const SkyVertex;
extern const char* const SkyFragment;
extern const char* const DepthVertex;
extern const char* const DepthFragment;
extern const char* const OutlineVertex;
extern const char* const OutlineFragment;
// Drawn over the Sky's full-screen triangle.
extern const char* const AnaglyphFragment;
extern const char* const StudioRoomFragment;
extern const char* const PrefilterFragment;
extern const char* const IrradianceFragment;
extern const char* const BrdfLutFragment;
extern const char* const PostVertex;
extern const char* const BloomBrightFragment;
extern const char* const BloomBlurFragment;
extern const char* const BloomCompositeFragment;

}
