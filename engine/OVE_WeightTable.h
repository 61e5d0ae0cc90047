#pragma once
// Scores become positive weights (about base^score) by table look-up, and
// weighted draws pick an index from a list of such weights.

#include <cmath>
#include <cstdint>
#include <random>

namespace OVE {

template <int N>
class WeightTableT {
 public:
  static_assert(N >= 2 && N % 2 == 0);

  WeightTableT(float range, double base) {
    width_ = static_cast<double>(range + range);
    scale_ = 0.5 / static_cast<double>(range);
    // A base of 0 or below (or not a number) has no meaningful power:
    // such a table weighs every score alike instead of giving NaN.
    if (!(base > 0.0) || !std::isfinite(base)) base = 1.0;
    const double q = std::pow(base, width_ / N);
    T_[0] = q;
    for (int k = 1; k < N; ++k) T_[k] = T_[k - 1] * q;
    const double norm = 1.0 / T_[N / 2];
    for (int i = 0; i < N; ++i) {
      double v = T_[i] * norm;
      // Very large bases overflow the ends; a sum of many weights must
      // stay finite, so entries are kept within a safe band.
      if (!(v >= 0.0)) v = 0.0;
      if (v > kMaxWeight) v = kMaxWeight;
      T_[i] = v;
    }
  }

  int Index(float s) const {
    const double x = static_cast<double>(s - centre_) * scale_;
    const double d = x * N;
    if (!(d > -(N / 2)))  // also a NaN score
      return 0;
    if (d >= N / 2 - 1) return N - 1;
    return N / 2 + static_cast<int>(d);  // truncated toward zero
  }

  double operator[](int i) const { return T_[i]; }
  double Weight(float s) const { return T_[Index(s)]; }

  static constexpr double kMaxWeight = 1e250;

 private:
  double T_[N];
  double width_ = 0.0;
  double scale_ = 0.0;
  float centre_ = 0.0f;
};

using WeightTable = WeightTableT<10000>;

// A uniform double in [0, 1) from two 32-bit outputs, the first as the low part.
inline double UniformFrom(std::mt19937& gen) {
  const double x1 = static_cast<double>(gen());
  const double x2 = static_cast<double>(gen());
  double u = (x1 + x2 * 4294967296.0) / 18446744073709551616.0;
  if (u >= 1.0)  // rounding of the largest outputs
    u = std::nextafter(1.0, 0.0);
  return u;
}

// Turns weights w[0..m) into cumulative probabilities in place (c[m-1] is
// about 1). Weights that are negative or NaN count as 0; when no weight is
// positive (or the sum is not finite) every index is equally likely.
inline void MakeCumulative(double* w, int m) {
  if (m <= 0) return;
  double sum = 0.0;
  for (int i = 0; i < m; ++i) {
    if (!(w[i] >= 0.0)) w[i] = 0.0;
    sum += w[i];
  }
  if (!(sum > 0.0) || !std::isfinite(sum)) {
    for (int i = 0; i < m; ++i) w[i] = 1.0;
    sum = m;
  }
  double c = 0.0;
  for (int i = 0; i < m; ++i) {
    c += (sum == 1.0) ? w[i] : w[i] / sum;
    w[i] = c;
  }
}

// The first index whose cumulative probability is at least u; the last
// index when rounding leaves every value below u. An empty list gives 0.
inline int DrawIndex(const double* c, int m, double u) {
  if (m <= 0) return 0;
  int lo = 0;
  int hi = m - 1;
  if (c[hi] < u) return hi;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (c[mid] >= u)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace OVE
