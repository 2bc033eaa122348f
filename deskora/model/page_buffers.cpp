#include "deskora/model/page_buffers.h"

#include <cstring>
#include <memory>

#include "deskora/model/le_bytes.h"

namespace {
constexpr int kCount = 507;
std::unique_ptr<PageRecord> g_buffers[kCount];
}  // namespace

uint16_t PageBuf_Count() { return kCount; }
uint16_t PageBuf_UserPageCount() { return kCount - 7; }
uint16_t PageBuf_PageClipboard() { return kCount - 7; }
uint16_t PageBuf_XfadeSource() { return kCount - 6; }
uint16_t PageBuf_LockCopy() { return kCount - 5; }
uint16_t PageBuf_PasteWork() { return kCount - 4; }
uint16_t PageBuf_ChannelClipboard() { return kCount - 3; }
uint16_t PageBuf_DspWork() { return kCount - 2; }
uint16_t PageBuf_Live() { return kCount - 1; }

PageRecord* PageBuf_Get(int n) { return dk::InRange(n, kCount) ? g_buffers[n].get() : nullptr; }

void PageBuf_Allocate() {
  // Every buffer gets its record at once (about 69 MB), so that no page index inside the
  // table can ever address a missing record.
  for (auto& b : g_buffers)
    if (!b) b = std::make_unique<PageRecord>();
}

void PageBuf_Free() {
  for (auto& b : g_buffers) b.reset();
}

void PageBuf_Import(const uint8_t* image, int n) {
  if (!dk::InRange(n, kCount) || image == nullptr) return;
  PageBuf_Allocate();
  std::memcpy(g_buffers[n]->bytes.data(), image, page::kSize);
}

void PageBuf_Export(uint8_t* destination, int n) {
  const PageRecord* r = PageBuf_Get(n);
  if (r == nullptr || destination == nullptr) return;
  std::memcpy(destination, r->bytes.data(), page::kSize);
}
