/*
 * Keeps the tables of embedded pictures that modules register and turns their entries into images
 * on request. A load goes from LoadPicture or LoadIcon through ByNumber or ByName to Find, which
 * searches the tables under the registry's mutex and runs DecodePictureRuns when the entry has no
 * decoded image yet. Later requests for that entry copy the image kept in the registry. A table's
 * entries must stay in place from RegisterPictures to UnregisterPictures, since the registry keeps
 * pointers to them rather than copies.
 */
#include "platform/gfx/pictures.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::gfx {
namespace {

// Folds byte by byte; the cast is needed because toupper is undefined for negative char values.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A module's pictures, indexed once: start-up asks for hundreds of them.
struct Table {
  // An address inside the owning module: Find maps it to a module, while UnregisterPictures
  // compares it exactly.
  const void* anchor;
  const EmbeddedPicture* entries;
  std::size_t count;
  std::map<std::pair<PictureKind, int>, std::size_t> by_number;
  std::unordered_map<std::string, std::size_t> by_name[2];  // bitmaps, icons

  Table(const void* a, const EmbeddedPicture* e, std::size_t n) : anchor(a), entries(e), count(n) {
    // The first of equal keys is the one found, as a scan in order finds it.
    for (std::size_t i = 0; i < n; ++i) {
      by_number.emplace(std::make_pair(e[i].kind, e[i].number), i);
      if (e[i].name) by_name[e[i].kind == PictureKind::Icon].emplace(Upper(e[i].name), i);
    }
  }
};

struct Registry {
  std::mutex mutex;
  std::vector<Table> tables;
  // Keyed by the entry's address, which tells apart equal numbers or names from different modules.
  std::map<const EmbeddedPicture*, std::shared_ptr<const Image>> decoded;
};

Registry& registry() {
  static Registry* r = new Registry();  // plug-ins may unregister during exit
  return *r;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// `index` gives the entry of a table that matches, or kNone.
template <class Index>
Outcome<Image> Find(sys::ModuleId module, PictureKind kind, const std::string& what, Index index) {
  const char* kind_text = kind == PictureKind::Icon ? "icon" : "picture";
  auto& r = registry();
  // Held through decoding and the copy into the result, so that no table or cached image goes away
  // meanwhile.
  std::unique_lock lock(r.mutex);
  for (const Table& t : r.tables) {
    if (!(sys::ModuleOf(t.anchor) == module)) continue;
    // A module may have registered several tables; a miss here goes on to the next, so the
    // earliest table with a match wins.
    const std::size_t i = index(t);
    if (i == kNone) continue;
    const EmbeddedPicture& e = t.entries[i];
    auto it = r.decoded.find(&e);
    if (it == r.decoded.end()) {
      auto img = DecodePictureRuns(e.width, e.height, e.data, e.size);
      // A damaged entry ends the search, and the failure is not kept, so the next request decodes
      // it again.
      if (!img)
        return Outcome<Image>::Fail(std::string(kind_text) + " " + what + " of module " + sys::ModuleName(module) +
                                    " is damaged: " + img.error());
      it = r.decoded.emplace(&e, std::make_shared<const Image>(std::move(img).value())).first;
    }
    return *it->second;
  }
  std::string name = sys::ModuleName(module);
  return Outcome<Image>::Fail(std::string(kind_text) + " " + what + " not found in module " +
                              (name.empty() ? std::string("(unknown)") : name));
}

Outcome<Image> ByNumber(sys::ModuleId m, PictureKind k, int number) {
  return Find(m, k, std::to_string(number), [&](const Table& t) {
    auto it = t.by_number.find({k, number});
    return it == t.by_number.end() ? kNone : it->second;
  });
}

Outcome<Image> ByName(sys::ModuleId m, PictureKind k, std::string_view name) {
  const std::string key = Upper(name);
  return Find(m, k, "\"" + std::string(name) + "\"", [&](const Table& t) {
    const auto& names = t.by_name[k == PictureKind::Icon];
    auto it = names.find(key);
    return it == names.end() ? kNone : it->second;
  });
}

}  // namespace

void RegisterPictures(const void* anchor, const EmbeddedPicture* table, std::size_t count) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.tables.emplace_back(anchor, table, count);
}

void UnregisterPictures(const void* anchor) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  for (auto it = r.tables.begin(); it != r.tables.end();) {
    if (it->anchor != anchor) {
      ++it;
      continue;
    }
    // Must come before the table is erased, as the table supplies the addresses. A decoded image
    // left behind would be served for a different entry that later appears at the same address.
    for (std::size_t i = 0; i < it->count; ++i) r.decoded.erase(&it->entries[i]);
    it = r.tables.erase(it);
  }
}

Outcome<Image> LoadPicture(sys::ModuleId m, int number) { return ByNumber(m, PictureKind::Bitmap, number); }
Outcome<Image> LoadPicture(sys::ModuleId m, std::string_view name) { return ByName(m, PictureKind::Bitmap, name); }
Outcome<Image> LoadIcon(sys::ModuleId m, int number) { return ByNumber(m, PictureKind::Icon, number); }
Outcome<Image> LoadIcon(sys::ModuleId m, std::string_view name) { return ByName(m, PictureKind::Icon, name); }

Outcome<Image> DecodePictureRuns(int width, int height, const std::uint8_t* data, std::size_t size) {
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    return Outcome<Image>::Fail("bad size");
  Image img = Image::Uninitialized(width, height);  // the runs must cover it whole
  const std::size_t total = static_cast<std::size_t>(width) * height;
  std::size_t at = 0, filled = 0;
  std::uint32_t* out = img.data();
  while (at < size) {
    std::uint64_t count = 0;
    int shift = 0;
    for (;;) {
      // Shifts run from 0 to 56, so a count has at most nine bytes, or 63 bits, and the shift
      // stays below the width of `count`.
      if (at >= size || shift > 56) return Outcome<Image>::Fail("truncated run");
      std::uint8_t b = data[at++];
      // Low seven bits come first: the bytes 0xAC 0x02 give 44 + (2 << 7) = 300.
      count |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      shift += 7;
      if (!(b & 0x80)) break;
    }
    if (size - at < 4) return Outcome<Image>::Fail("truncated run");
    std::uint32_t p = std::uint32_t{data[at]} | (std::uint32_t{data[at + 1]} << 8) |
                      (std::uint32_t{data[at + 2]} << 16) | (std::uint32_t{data[at + 3]} << 24);
    at += 4;
    // `filled` never exceeds `total`, so the subtraction cannot wrap, and a huge count is refused
    // before anything is written.
    if (count > total - filled) return Outcome<Image>::Fail("runs exceed the picture");
    std::fill(out + filled, out + filled + count, p);
    filled += count;
  }
  // Too few pixels is an error as well, because the rest of the image would still be
  // uninitialized.
  if (filled != total) return Outcome<Image>::Fail("runs do not fill the picture");
  return img;
}

}  // namespace plat::gfx
