#pragma once
// A statistics graph: 32-bit samples summed up without limit of time as a timeline of the
// minimum, maximum and mean per bucket (halving its resolution each time it fills), a
// sideways histogram on the same scale, and the mean, minimum, maximum, last value, sum and
// count as text. Fixed memory, constant work per sample. GUI thread only.
#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/form.h"
#include "platform/ui/text.h"

class TStatisticGraph : public plat::ui::CustomControl {
 public:
  static constexpr int kHistogramSize = 5000;
  static constexpr int kBuckets = 2000;
  static constexpr std::int32_t kNoMinimum = 2147483647;
  static constexpr int kPlotTop = 14;

  explicit TStatisticGraph(plat::ui::WinControl* parent);
  ~TStatisticGraph() override;

  void AddValue(std::int32_t v);
  // Paints at once, then writes the labels.
  void Refresh();
  // Back to the starting state: no samples, automatic scale.
  void Raz();
  // The histogram peak and the seven label texts.
  void Maj_Valeurs();
  void SetName(const std::string& component_name);
  void Loaded();
  // Clamps the size and places the plot and the children.
  void AdjustSize();
  // A key in the scale edit: an empty edit returns to the automatic scale from the maximum,
  // a number fixes the scale.
  void MyKeyDown(int& key, unsigned shift);
  void SetBounds(const plat::ui::Rect& r) override;

  // State, for the window and its tests.
  int columns() const { return columns_; }
  int plot_height() const { return plot_height_; }
  int timeline_right() const { return right_; }
  std::int64_t samples_per_bucket() const { return per_bucket_; }
  std::int64_t in_bucket() const { return in_bucket_; }
  std::int64_t samples() const { return samples_; }
  int bucket() const { return bucket_; }
  std::int32_t range() const { return range_; }
  std::int32_t sum() const { return sum_; }
  std::int32_t count() const { return static_cast<std::int32_t>(count_); }
  std::int32_t minimum() const { return minimum_; }
  std::int32_t maximum() const { return maximum_; }
  std::int32_t last() const { return last_; }
  float mean() const { return mean_; }
  bool automatic() const { return automatic_ != 0; }
  std::uint32_t histogram(int v) const { return histogram_[static_cast<std::size_t>(v)]; }
  std::uint32_t peak() const { return peak_; }
  std::int32_t bucket_min(int i) const { return bucket_min_[static_cast<std::size_t>(i)]; }
  std::int32_t bucket_max(int i) const { return bucket_max_[static_cast<std::size_t>(i)]; }
  float bucket_mean(int i) const { return bucket_mean_[static_cast<std::size_t>(i)]; }

  plat::ui::Edit* Scale;
  plat::ui::Label* Title;
  plat::ui::Label* SumCount;
  plat::ui::Label* Peak;
  plat::ui::Label* Last;
  plat::ui::Label* Mean;
  plat::ui::Label* Max;
  plat::ui::Label* Min;

 protected:
  void PaintBackground(plat::gfx::Canvas& c) override;
  plat::ui::LResult WndProc(unsigned m, plat::ui::WParam wp, plat::ui::LParam lp) override;

 private:
  void Pliage_en_deux();
  // Bucket columns for the statistics: a graph too small for a timeline keeps one.
  int FoldColumns() const { return columns_ < 1 ? 1 : columns_; }
  int ScaleY(double value) const;

  // Layout.
  int columns_ = 0;
  int plot_height_ = 0;
  int plot_top_ = kPlotTop;
  int plot_bottom_ = 0;
  int left_ = 0;
  int right_ = 0;
  // Samples.
  std::int64_t per_bucket_ = 1;
  std::int64_t in_bucket_ = 0;
  std::int64_t samples_ = 0;
  std::array<std::uint32_t, kHistogramSize> histogram_{};
  std::uint32_t peak_ = 0;
  int bucket_ = 0;
  std::int32_t range_ = 5;
  std::int32_t sum_ = 0;
  std::uint32_t count_ = 0;
  std::int32_t minimum_ = kNoMinimum;
  std::int32_t maximum_ = 0;
  std::int32_t last_ = 0;
  float mean_ = 0;
  std::uint8_t automatic_ = 1;
  std::array<std::int32_t, kBuckets> bucket_min_{};
  std::array<std::int32_t, kBuckets> bucket_max_{};
  std::array<float, kBuckets> bucket_mean_{};
  bool laying_out_ = false;
  bool stale_ = false;  // the last paint moved the scale
};
