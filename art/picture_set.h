#pragma once

// What each module's artwork generator produces, and the table of modules.

#include <string>
#include <vector>

#include "art/raster.h"

namespace art {

enum class Kind { Bitmap = 0, Icon = 1 };

struct Picture {
  Kind kind;
  int number;        // -1: by name only
  std::string name;  // empty: by number only
  Raster raster;
};

using PictureSet = std::vector<Picture>;

struct ArtModule {
  const char* module;
  void (*make)(PictureSet&);
};

// One generator per module that carries pictures (art/<module>.cpp).
void MakePlatformArt(PictureSet&);
void MakeGfxTestArt(PictureSet&);
// The control library's pictures: every plug-in's generator adds them to its own.
void MakeControlLibraryArt(PictureSet&);
// The control library's pictures with a few plain faces for its tests.
void MakeControlLibraryTestArt(PictureSet&);
// The framework's test plug-in: the library's pictures and a small skin.
void MakeTestPlugArt(PictureSet&);
// The controls demo module: the library's pictures, a view with knob faces, fader pictures.
void MakeControlsDemoArt(PictureSet&);
// Plain knob and fader pictures for the control library's tests and benchmark.
void AddControlTestPictures(PictureSet&);
void MakeControlBenchArt(PictureSet&);
void MakeDeskoraArt(PictureSet&);
// deskora's own controls (art/deskora_controls_art.cpp); part of deskora's pictures.
void MakeDeskoraControlArt(PictureSet&);
void MakeDeskoraWindowArt(PictureSet&);
void MakeFirmwareArt(PictureSet&);
void MakeLocatorArt(PictureSet&);
// The dynamics effects: the library's pictures and each effect's skin.
void MakeBastionArt(PictureSet&);
void MakeSibilonArt(PictureSet&);
void MakeClamporArt(PictureSet&);
void MakeStereonArt(PictureSet&);
void MakeCathedraArt(PictureSet&);
void MakeTetrionArt(PictureSet&);
// The equalisers.
void MakeSpectrelArt(PictureSet&);
void MakeMeridelArt(PictureSet&);
void MakeLatticeArt(PictureSet&);
// The delay effects.
void MakeRivuletArt(PictureSet&);
void MakeShimoraArt(PictureSet&);

inline constexpr ArtModule kArtModules[] = {
    {"platform", MakePlatformArt},
    {"platform_gfx_tests", MakeGfxTestArt},
    {"plugins_framework_tests", MakeControlLibraryTestArt},
    {"fw_clash_a", MakeControlLibraryArt},
    {"fw_clash_b", MakeControlLibraryArt},
    {"fx_testplug", MakeTestPlugArt},
    {"plugins_fxgui_tests", MakeTestPlugArt},
    {"fx_ctldemo", MakeControlsDemoArt},
    {"plugins_controls_bench", MakeControlBenchArt},
    // The eleven effects: their skins and the control library's pictures.
    {"bastion", MakeBastionArt},
    {"sibilon", MakeSibilonArt},
    {"clampor", MakeClamporArt},
    {"tetrion", MakeTetrionArt},
    {"spectrel", MakeSpectrelArt},
    {"meridel", MakeMeridelArt},
    {"lattice", MakeLatticeArt},
    {"cathedra", MakeCathedraArt},
    {"rivulet", MakeRivuletArt},
    {"shimora", MakeShimoraArt},
    {"stereon", MakeStereonArt},
    // The console and its tools; the test programs and benchmarks that show their pictures
    // say so where they are built (PICTURES).
    {"deskora", MakeDeskoraArt},
    {"firmware", MakeFirmwareArt},
    {"locator", MakeLocatorArt},
};

}  // namespace art
