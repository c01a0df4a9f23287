#pragma once
// The engine's built-in assets: the names of its two fonts, the logo drawn
// with vector shapes, and the embedded images and data file the engine carries
// (each class loads its file when it is made).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/display/BitmapData.h"
#include "scene/display/Graphics.h"

namespace gx::system {

class GxAssets {
 public:
  GxAssets() = delete;

  // Family names under which the engine's fonts are registered.
  static constexpr const char* FONT_DEFAULT = "Small Pixel";
  static constexpr const char* FONT_DEBUGGER = "Round Sans";
  // Library ids of the two font files.
  static constexpr const char* FONT_DEFAULT_FILE = "gx/fonts/smallpixel.ttf";
  static constexpr const char* FONT_DEBUGGER_FILE = "gx/fonts/roundsans.ttf";

  // Draws the 100 x 100 logo (five filled pieces) with its top-left corner at
  // (0, 0), moved by (dx, dy).
  static void drawLogo(scene::display::Graphics& graphics, double dx = 0, double dy = 0);
  // Draws piece `index` (0 to 4: centre, upper left, upper right, lower left,
  // lower right) of the logo, moved by (dx, dy).
  static void drawLogoPiece(scene::display::Graphics& graphics, int index, double dx = 0, double dy = 0);
  // Colour (RGB) of each logo piece.
  static constexpr uint32_t LOGO_COLORS[5] = {0x00B922, 0xFFC132, 0xF5274E, 0x3641FF, 0x04CDFB};

  // Registers the two fonts under their family names when they are not yet;
  // a font file missing from the library is skipped.
  static void registerFonts();

  // The bytes of an embedded engine resource by its resource name; empty when
  // there is none.
  static std::vector<uint8_t> resourceBytes(const std::string& resourceName);
};

// Bitmap data holding one embedded engine image: the width and height given
// are ignored, the image's own size is taken.
class GxEmbeddedImage : public scene::display::BitmapData {
 protected:
  GxEmbeddedImage(const std::string& resourceName, bool transparent, uint32_t fillColor);

 private:
  GxEmbeddedImage(const std::shared_ptr<scene::display::BitmapData>& image, bool transparent, uint32_t fillColor);
};

#define GX_EMBEDDED_IMAGE(Name, resource)                                                             \
  class Name : public GxEmbeddedImage {                                                               \
   public:                                                                                            \
    static inline std::string resourceName = resource;                                                \
    explicit Name(int width = 0, int height = 0, bool transparent = true, uint32_t fill = 0xFFFFFFFF) \
        : GxEmbeddedImage(resourceName, transparent, fill) {                                          \
      (void)width;                                                                                    \
      (void)height;                                                                                   \
    }                                                                                                 \
  };

// The preloader's glow: a soft circle in 0x006EA1, 64 x 64.
GX_EMBEDDED_IMAGE(GraphicLogoLight, "__ASSET__:bitmap_gx_system__GxPreloader_GraphicLogoLight")
// The preloader's vignette: black, opaque towards the edges and corners, 64 x 64.
GX_EMBEDDED_IMAGE(GraphicLogoCorners, "__ASSET__:bitmap_gx_system__GxPreloader_GraphicLogoCorners")
// The logo as a picture, 100 x 100.
GX_EMBEDDED_IMAGE(GraphicLogo, "__ASSET__:bitmap_gx_system_GraphicLogo")
// A sheet of on-screen controls, 399 x 183; its frames are in VirtualInputData.
GX_EMBEDDED_IMAGE(GraphicVirtualInput, "__ASSET__:bitmap_gx_system_GraphicVirtualInput")

#undef GX_EMBEDDED_IMAGE

// The frame list of GraphicVirtualInput: "name = x y width height" lines.
class VirtualInputData {
 public:
  static inline std::string resourceName = "__ASSET__:file_gx_system_VirtualInputData";
  explicit VirtualInputData(int length = 0);
  std::vector<uint8_t> bytes;
  int position = 0;
};

}  // namespace gx::system
