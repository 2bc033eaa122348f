/*
 * Pins down the table behind PageBuf_Get: 500 user pages, then seven special buffers at indexes
 * 500 to 506. Whole page::kSize images go in through import and come back through export, and out
 * of range indexes must be ignored. The last test frees the records to fix what the accessors
 * answer then.
 */
#include "deskora/model/page_buffers.h"

#include <gtest/gtest.h>

#include <vector>

#include "deskora/model/page_access.h"
#include "deskora/model/strip_fields.h"
#include "model_fixture.h"

namespace {

using PageBuffers = ModelTest;

TEST_F(PageBuffers, TableAndSpecialBuffers) {
  EXPECT_EQ(PageBuf_Count(), 507);
  EXPECT_EQ(PageBuf_UserPageCount(), 500);
  const uint16_t special[] = {PageBuf_PageClipboard(), PageBuf_XfadeSource(), PageBuf_LockCopy(), PageBuf_PasteWork(),
                              PageBuf_ChannelClipboard(), PageBuf_DspWork(), PageBuf_Live()};
  for (int k = 0; k < 7; ++k) EXPECT_EQ(special[k], 500 + k);
  for (int n = 0; n < 507; ++n) ASSERT_NE(PageBuf_Get(n), nullptr) << "every buffer has its record";
  EXPECT_EQ(PageBuf_Get(507), nullptr);
  EXPECT_EQ(PageBuf_Get(-1), nullptr);
}

TEST_F(PageBuffers, ImportAndExportCopyWholeRecords) {
  std::vector<uint8_t> image(page::kSize);
  // Wraps modulo 256, so byte 37 holds 259 - 256 = 3. Neighbouring bytes differ, which exposes a
  // copy shifted by one.
  for (int i = 0; i < page::kSize; ++i) image[i] = static_cast<uint8_t>(i * 7);
  PageBuf_Import(image.data(), PageBuf_Live());
  std::vector<uint8_t> out(page::kSize, 0);
  PageBuf_Export(out.data(), PageBuf_Live());
  EXPECT_EQ(out, image);
  // Lies one past the last buffer. Had it landed in page 0, byte 100 would read 700 - 512 = 188.
  PageBuf_Import(image.data(), 507);
  PageBuf_Export(out.data(), -1);  // ignored
  EXPECT_EQ(Byte(0, 100), 0);
}

TEST_F(PageBuffers, AccessorsAnswer255WithoutRecords) {
  PageBuf_Free();
  EXPECT_EQ(PageBuf_Get(0), nullptr);
  EXPECT_EQ(Page_Set(0, PageSection::Strips, 1, PageField::Mute, 0, 0, 1), 255);
  EXPECT_EQ(Page_GetText(0, PageSection::Header, 0, PageField::Note), "");
  EXPECT_EQ(Page_GetHeaderLong(0, PageSection::Header, 0, PageField::FadeTime), 0);
  EXPECT_EQ(Page_AccessStrip(AccessMode::Get, 0, 1, PageField::Mute, 0, 0, 0), 255);
  PageBuf_Allocate();
  EXPECT_NE(PageBuf_Get(0), nullptr);
}

}  // namespace
