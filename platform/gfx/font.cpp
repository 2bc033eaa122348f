/*
 * Turns a font request into a sized face whose characters are kept as horizontal runs of pixels. A
 * request reaches the single registry, which reduces it to a key, picks a file through fontconfig,
 * sizes a FreeType face and caches the result; glyphs are rendered later, on first use. The
 * fontconfig set is also built on demand, and changing the folder discards it so that the next
 * request rebuilds it. Locks are taken in one order, registry, then glyph, then FreeType, and new
 * code must keep to it.
 */
#include "platform/gfx/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "platform/gfx/font_instance.h"
#include "platform/sys/module.h"

namespace plat::gfx {
namespace {

// Bytes 0x80..0x9F of Windows-1252; the five unassigned ones stand for themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Faces the programs name, and the shipped family that stands in for each.
struct FaceMapping {
  const char* face;
  const char* family;
};
// Consulted only when no loaded font has the requested family name. Entries must be in lower case,
// because they are compared exactly with an already lowered name.
constexpr FaceMapping kFaceMap[] = {
    {"arial", "Liberation Sans"},
    {"ms sans serif", "Liberation Sans"},
    {"tahoma", "Liberation Sans"},
    {"lucida sans", "DejaVu Sans"},
    {"lucida console", "DejaVu Sans Mono"},
    {"terminal", "DejaVu Sans Mono"},
    {"small fonts", "DejaVu Sans Condensed"},
};
constexpr const char* kDefaultFamily = "Liberation Sans";
constexpr int kDefaultEm = 16;  // a height of 0

// Serialises work on the shared FreeType library and its faces. The mutex is never destroyed, so
// font instances released during process exit can still lock it.
std::mutex& FreeTypeMutex() {
  static std::mutex* m = new std::mutex();
  return *m;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The fonts folder sits beside the module's own folder: a module in /app/lib gives /app/fonts.
// Without a module path, the fallback depends on the working directory.
std::string DefaultFontFolder() {
  std::string lib = sys::ModulePath(sys::ThisModule());
  if (!lib.empty()) {
    std::filesystem::path p = std::filesystem::path(lib).parent_path() / ".." / "fonts";
    std::error_code ec;
    auto canon = std::filesystem::weakly_canonical(p, ec);
    return ec ? p.string() : canon.string();
  }
  return "../fonts";
}

// The font registry: FreeType, a fontconfig set made only of the run tree's fonts and the
// files this process added, and the sized instances.
class Fonts {
 public:
  static Fonts& Get() {
    static Fonts* f = [] {
      auto* fonts = new Fonts();  // lives to the end: instances may outlive statics
      std::atexit([] { Get().ReleaseConfig(); });
      return fonts;
    }();
    return *f;
  }

  std::shared_ptr<FontInstance> Acquire(const Font& font) {
    // Held through Make as well, so two threads asking for the same new font end up sharing one
    // instance.
    std::lock_guard lock(mutex_);
    EnsureConfig();
    Font key = font;
    // Escapement does not change the glyphs; the canvas turns the text while drawing, so upright
    // and upward text share an instance.
    key.escapement = 0;
    key.face = Lower(font.face);
    // The sign stays in the key: -14 and 14 are two sizes.
    if (key.height == 0) key.height = -kDefaultEm;
    if (key.width < 0) key.width = -key.width;
    // Weights collapse to two classes at 600, so 400 and 500 share an entry. Arial with height 0
    // and weight 700 becomes "arial", -16, 0 and "bnn", with a separator byte keeping the fields
    // apart.
    std::string k = key.face + '\x01' + std::to_string(key.height) + '\x01' +
                    std::to_string(key.width) + '\x01' + (key.weight >= 600 ? "b" : "r") +
                    (key.italic ? "i" : "n") + (key.underline ? "u" : "n");
    auto it = instances_.find(k);
    if (it != instances_.end()) return it->second;
    auto inst = Make(key);
    instances_.emplace(k, inst);
    return inst;
  }

  std::string Resolve(const Font& font) {
    std::lock_guard lock(mutex_);
    EnsureConfig();
    return FindFile(Lower(font.face), font.weight >= 600, font.italic);
  }

  void SetFolder(const std::string& folder) {
    std::lock_guard lock(mutex_);
    folder_ = folder;
    // Canvases holding an instance keep it through their shared pointer; later requests rebuild
    // from the new folder, and files in added_ are loaded again.
    Reset();
  }

  std::string Folder() {
    std::lock_guard lock(mutex_);
    if (folder_.empty()) folder_ = DefaultFontFolder();
    return folder_;
  }

  Status AddFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    EnsureConfig();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
      return Status::Fail("font file not found: " + path);
    {
      // This lock must end with its block: clearing the instances below may destroy one, and its
      // destructor takes the same non-recursive mutex.
      std::lock_guard ft(FreeTypeMutex());
      FT_Face probe = nullptr;
      if (FT_New_Face(library_, path.c_str(), 0, &probe) != 0)
        return Status::Fail("not a font file: " + path);
      FT_Done_Face(probe);
    }
    if (!FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(path.c_str())))
      return Status::Fail("cannot add font file: " + path);
    added_.push_back(path);
    RefreshFamilies();
    // A name that fell back to a substitute may now have a real match, so cached choices cannot be
    // kept.
    instances_.clear();
    return Status::Ok();
  }

  FT_Library library() { return library_; }

  // At exit: fontconfig's data go back; FreeType stays for fonts still held by canvases.
  void ReleaseConfig() {
    std::lock_guard lock(mutex_);
    if (config_) FcConfigDestroy(config_);
    config_ = nullptr;
    FcFini();
  }

 private:
  Fonts() { FT_Init_FreeType(&library_); }

  void Reset() {
    instances_.clear();
    if (config_) FcConfigDestroy(config_);
    config_ = nullptr;
  }

  // Does nothing while a configuration exists; a null config_ is the signal to rebuild. The caller
  // must hold mutex_.
  void EnsureConfig() {
    if (config_) return;
    if (folder_.empty()) folder_ = DefaultFontFolder();
    config_ = FcConfigCreate();
    // Files one by one: scanning a folder would ask fontconfig for a cache to write.
    std::vector<std::string> files;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      std::string ext = Lower(entry.path().extension().string());
      if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") files.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes the order in which fonts are added repeatable.
    std::sort(files.begin(), files.end());
    bool any = false;
    for (const auto& f : files)
      any |= FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(f.c_str())) != 0;
    for (const auto& f : added_)
      FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(f.c_str()));
    RefreshFamilies();
    if (!any || families_.empty())
      std::fprintf(stderr, "fonts: no font files in %s\n", folder_.c_str());
  }

  // Records every family name a font carries, as it may have several, in lower case to match the
  // lookups in FindFile.
  void RefreshFamilies() {
    families_.clear();
    FcFontSet* set = FcConfigGetFonts(config_, FcSetApplication);
    if (!set) return;
    for (int i = 0; i < set->nfont; ++i) {
      FcChar8* fam = nullptr;
      for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &fam) == FcResultMatch; ++n)
        families_.insert(Lower(reinterpret_cast<const char*>(fam)));
    }
  }

  // Expects a lowered name. A loaded family wins over the substitution table, and the default
  // family covers the rest: "tahoma" maps to Liberation Sans only if no loaded font is called
  // Tahoma.
  std::string FindFile(const std::string& face, bool bold, bool italic) {
    std::string family;
    if (families_.count(face)) {
      family = face;
    } else {
      family = kDefaultFamily;
      for (const auto& m : kFaceMap)
        if (face == m.face) family = m.family;
    }
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pat, FC_WIDTH, FC_WIDTH_NORMAL);
    FcDefaultSubstitute(pat);
    FcResult result;
    // Returns the closest font, not necessarily an exact one, so a missing bold or italic still
    // yields a file. The defaults must be filled in before this call.
    FcPattern* match = FcFontMatch(config_, pat, &result);
    std::string file;
    if (match) {
      FcChar8* f = nullptr;
      // The string belongs to the match, so it is copied before the pattern is destroyed.
      if (FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch)
        file = reinterpret_cast<const char*>(f);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return file;
  }

  // On failure the instance comes back without a face and is cached like any other; its glyphs
  // then have no runs.
  std::shared_ptr<FontInstance> Make(const Font& key) {
    auto inst = std::make_shared<FontInstance>();
    inst->underline = key.underline;
    inst->file = FindFile(key.face, key.weight >= 600, key.italic);
    if (inst->file.empty()) return inst;
    std::unique_lock ft(FreeTypeMutex());
    FT_Face face = nullptr;
    if (FT_New_Face(library_, inst->file.c_str(), 0, &face) != 0) {
      std::fprintf(stderr, "fonts: cannot load %s\n", inst->file.c_str());
      return inst;
    }
    inst->face = face;
    // Faces without scalable outlines can report 0 units per em, which would otherwise be a
    // divisor.
    const double upem = face->units_per_EM ? face->units_per_EM : 2048;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool win_metrics = os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0;
    // The cell of an em, from the font's own ascent and descent.
    auto cell_part = [upem](double units, int em) { return static_cast<int>(std::ceil(units * em / upem - 0.01)); };
    // Ascent and descent are each rounded up to whole pixels, with 0.01 of slack for arithmetic
    // noise. FreeType's descender is negative below the baseline, hence the sign change in its
    // fallback.
    const double cell_ascent = win_metrics ? os2->usWinAscent : face->ascender;
    const double cell_descent = win_metrics ? os2->usWinDescent : -face->descender;
    auto cell_of = [&](int em) { return cell_part(cell_ascent, em) + cell_part(cell_descent, em); };
    // A cell height takes the largest em whose cell fits in it.
    int em = -key.height;
    if (key.height > 0) {
      // Starts one above the proportional estimate and steps down, because rounding can push the
      // cell over. For height 16, ascent 1854, descent 434 and 2048 units, the estimate is 15; its
      // cell is 14 + 4 = 18, while em 14 gives 13 + 3 = 16 and is kept.
      em = std::max(1, static_cast<int>(key.height * upem / std::max(1.0, cell_ascent + cell_descent)) + 1);
      while (em > 1 && cell_of(em) > key.height) --em;
    }
    double xppem = em;
    if (key.width > 0) {
      // A requested width stretches only the horizontal size: width 8 with an average of 1024 in
      // 2048 units gives 8 / 0.5 = 16 pixels per em.
      double natural = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth / upem : 0.5;
      xppem = key.width / natural;
    }
    // Sizes are in 64ths of a point, and at 72 dpi a point is exactly one pixel.
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(xppem * 64)), static_cast<FT_F26Dot6>(em) * 64, 72,
                     72);
    FontMetrics& m = inst->metrics;
    if (win_metrics) {
      m.ascent = cell_part(os2->usWinAscent, em);
      m.descent = cell_part(os2->usWinDescent, em);
    } else {
      // Adding 63 before the shift rounds 64ths up to a whole pixel; the 32 used for the maximum
      // width rounds to nearest.
      m.ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
      m.descent = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    }
    m.height = m.ascent + m.descent;
    m.internal_leading = std::max(0, m.height - em);
    m.max_width = static_cast<int>((face->size->metrics.max_advance + 32) >> 6);
    if (os2 && os2->xAvgCharWidth > 0)
      m.average_width = static_cast<int>(std::lround(os2->xAvgCharWidth * xppem / upem));
    inst->underline_offset = std::max(1, static_cast<int>(std::lround(-face->underline_position * em / upem)));
    inst->underline_thickness = std::max(1, static_cast<int>(std::lround(face->underline_thickness * em / upem)));
    // Pulls the underline up into the cell where there is room: descent 3, offset 3 and thickness
    // 1 would end at 4, so the offset becomes 2.
    if (inst->underline_offset + inst->underline_thickness > m.descent)
      inst->underline_offset = std::max(1, m.descent - inst->underline_thickness);
    // Measuring "x" renders a glyph, which takes the FreeType lock again; still holding it here
    // would deadlock.
    ft.unlock();
    if (m.average_width == 0) m.average_width = inst->Width("x");
    return inst;
  }

  // Reset, EnsureConfig, RefreshFamilies, FindFile and Make rely on the caller holding this lock
  // and must not take it themselves.
  std::mutex mutex_;
  FT_Library library_ = nullptr;
  FcConfig* config_ = nullptr;
  std::string folder_;
  std::vector<std::string> added_;
  std::set<std::string> families_;
  std::map<std::string, std::shared_ptr<FontInstance>> instances_;

  friend struct FontInstance;
};

}  // namespace

FontInstance::~FontInstance() {
  if (face) {
    std::lock_guard lock(FreeTypeMutex());
    FT_Done_Face(static_cast<FT_Face>(face));
  }
}

const Glyph& FontInstance::GlyphOf(unsigned char c) {
  Glyph& g = glyphs[c];
  // Finished glyphs are read without a lock. The acquire pairs with the release store at the end,
  // so a thread that sees ready also sees the runs and advance.
  if (g.ready.load(std::memory_order_acquire)) return g;
  std::lock_guard lock(mutex);
  // Another thread may have filled the glyph during the wait for the lock; rendering again would
  // append its runs twice.
  if (g.ready.load(std::memory_order_relaxed)) return g;
  if (!face) {
    g.ready.store(true, std::memory_order_release);
    return g;
  }
  std::lock_guard ft(FreeTypeMutex());
  auto f = static_cast<FT_Face>(face);
  FT_UInt index = FT_Get_Char_Index(f, CodePageToUnicode(c));
  // Renders one bit per pixel. A failed load still ends up marked ready, so it is not tried again.
  if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME | FT_LOAD_RENDER) == 0) {
    FT_GlyphSlot slot = f->glyph;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    for (unsigned row = 0; row < bm.rows; ++row) {
      const unsigned char* bits = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
      // bitmap_top is the height of the top row above the baseline: with 9, row 0 becomes y = -9.
      int y = static_cast<int>(row) - slot->bitmap_top;
      unsigned x = 0;
      while (x < bm.width) {
        // The leftmost pixel is the highest bit of each byte: pixel 10 is bit 5 of byte 1.
        auto on = [&](unsigned i) { return (bits[i >> 3] >> (7 - (i & 7))) & 1; };
        if (!on(x)) {
          ++x;
          continue;
        }
        unsigned e = x;
        while (e < bm.width && on(e)) ++e;
        // Runs exclude their right end: the bits 01110010 give 1 to 4 and 6 to 7, each shifted by
        // bitmap_left.
        g.runs.push_back(GlyphRun{static_cast<std::int16_t>(y),
                                  static_cast<std::int16_t>(slot->bitmap_left + static_cast<int>(x)),
                                  static_cast<std::int16_t>(slot->bitmap_left + static_cast<int>(e))});
        x = e;
      }
    }
  }
  // Must stay the last write, since lock-free readers may use the glyph from here on.
  g.ready.store(true, std::memory_order_release);
  return g;
}

// Adds up whole-pixel advances without kerning, matching how the canvas moves its pen from glyph
// to glyph.
int FontInstance::Width(std::string_view text) {
  int w = 0;
  for (char c : text) w += GlyphOf(static_cast<unsigned char>(c)).advance;
  return w;
}

std::shared_ptr<FontInstance> AcquireFont(const Font& font) { return Fonts::Get().Acquire(font); }

char32_t CodePageToUnicode(unsigned char c) {
  // Outside 0x80 to 0x9F the code page agrees with Unicode, so only that range needs the table:
  // 0x80 becomes 0x20AC, while 0xE9 stays as it is.
  if (c >= 0x80 && c < 0xA0) return kCp1252High[c - 0x80];
  return c;
}

FontMetrics GetFontMetrics(const Font& font) { return AcquireFont(font)->metrics; }

int TextWidth(const Font& font, std::string_view text) { return AcquireFont(font)->Width(text); }

Size TextExtent(const Font& font, std::string_view text) {
  auto f = AcquireFont(font);
  return Size{f->Width(text), f->metrics.height};
}

std::string FontFile(const Font& font) { return Fonts::Get().Resolve(font); }

void SetFontFolder(const std::string& folder) { Fonts::Get().SetFolder(folder); }

std::string FontFolder() { return Fonts::Get().Folder(); }

Status AddFontFile(const std::string& path) {
  Status s = Fonts::Get().AddFile(path);
  if (!s) std::fprintf(stderr, "fonts: %s\n", s.error.c_str());
  return s;
}

}  // namespace plat::gfx
