/*
 * Checks how scores become draw probabilities. A table built from a range and a base maps a score
 * to a weight, MakeCumulative turns a list of weights in place into running sums ending at 1, and
 * DrawIndex searches those sums with a number u. DrawIndex therefore needs MakeCumulative to have
 * run first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/OVE_WeightTable.h"

using namespace OVE;

TEST(WeightTable, IndexRuleWithRange150) {
  auto t = std::make_unique<WeightTable>(150.0f, 2.0);
  struct Case {
    float score;
    int index;
  } cases[] = {
      {0.0f, 5000},   {1.0f, 5033}, {-1.0f, 4967}, {0.02f, 5000},  {-0.02f, 5000}, {150.0f, 9999},
      {500.0f, 9999}, {-150.0f, 0}, {-500.0f, 0},  {0.031f, 5001}, {149.0f, 9966}, {NAN, 0},
  };
  // Steps are 150/5000 = 0.03 wide and the quotient truncates toward zero: -1.0 gives -33.3, hence
  // 5000 - 33 = 4967, where rounding down would give 4966.
  for (const Case& c : cases) EXPECT_EQ(t->Index(c.score), c.index) << c.score;
}

TEST(WeightTable, EntriesArePowersOfTheBase) {
  auto t = std::make_unique<WeightTable>(150.0f, 2.0);
  EXPECT_DOUBLE_EQ((*t)[5000], 1.0);
  EXPECT_NEAR((*t)[5033], std::pow(2.0, 0.99), 1e-9);
  EXPECT_NEAR((*t)[4967], std::pow(2.0, -0.99), 1e-9);
  // 10.0 / 0.03 truncates to 333 steps, and 333 * 0.03 = 9.99, so the exponent is slightly below
  // the score.
  EXPECT_NEAR(t->Weight(10.0f), std::pow(2.0, 9.99), 1e-6);
  for (int i = 1; i < 10000; ++i) ASSERT_GT((*t)[i], (*t)[i - 1]);
}

TEST(WeightTable, BaseOneAndBadBasesWeighEveryScoreAlike) {
  for (double base : {1.0, 0.0, -2.0, double(NAN), double(INFINITY)}) {
    auto t = std::make_unique<WeightTable>(150.0f, base);
    for (int i : {0, 1, 4999, 5000, 5033, 9999}) {
      ASSERT_TRUE(std::isfinite((*t)[i])) << base;
      EXPECT_NEAR((*t)[i], 1.0, 1e-9) << base << " " << i;
    }
  }
}

TEST(WeightTable, HugeBasesStayFiniteAndSummable) {
  auto t = std::make_unique<WeightTable>(150.0f, 1e10);
  std::vector<double> w(593, (*t)[9999]);
  EXPECT_TRUE(std::isfinite((*t)[9999]));
  MakeCumulative(w.data(), static_cast<int>(w.size()));
  EXPECT_NEAR(w.back(), 1.0, 1e-9);
  // The low end may underflow to zero, so strict growth is not required here.
  EXPECT_GE((*t)[0], 0.0);
}

TEST(WeightTable, DrawFindsTheFirstCumulativeAtOrAboveU) {
  double w[] = {1.0, 1.0, 2.0};
  MakeCumulative(w, 3);
  EXPECT_DOUBLE_EQ(w[0], 0.25);
  EXPECT_DOUBLE_EQ(w[1], 0.5);
  EXPECT_DOUBLE_EQ(w[2], 1.0);
  struct Case {
    double u;
    int index;
  } cases[] = {{0.0, 0}, {0.25, 0}, {0.2500001, 1}, {0.5, 1}, {0.75, 2}, {0.9999999, 2}, {1.5, 2}};
  // A u equal to a sum belongs to that entry, and a u above 1 takes the last one.
  for (const Case& c : cases) EXPECT_EQ(DrawIndex(w, 3, c.u), c.index) << c.u;
  EXPECT_EQ(DrawIndex(w, 0, 0.5), 0);
}

TEST(WeightTable, DegenerateWeightListsDrawUniformly) {
  // All zero, NaN or infinite weights would otherwise give NaN probabilities.
  std::vector<std::vector<double>> lists = {{0.0, 0.0, 0.0, 0.0}, {NAN, NAN, NAN, NAN}, {INFINITY, 1.0, 1.0, 1.0}};
  // Copied by value because MakeCumulative overwrites its input.
  for (auto w : lists) {
    MakeCumulative(w.data(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(w[i], (i + 1) / 4.0, 1e-12);
  }
  std::vector<double> mixed = {-1.0, NAN, 3.0, 1.0};
  MakeCumulative(mixed.data(), 4);
  // The negative and NaN weights count as 0, leaving sums 0, 0, 0.75, 1.
  EXPECT_EQ(DrawIndex(mixed.data(), 4, 0.1), 2);
  EXPECT_EQ(DrawIndex(mixed.data(), 4, 0.8), 3);
}

TEST(WeightTable, DrawsFollowTheWeights) {
  double w[] = {1.0, 0.0, 3.0};
  MakeCumulative(w, 3);
  // The fixed seed keeps the counts repeatable.
  std::mt19937 gen(7);
  int hits[3] = {};
  for (int i = 0; i < 40000; ++i) {
    const double u = UniformFrom(gen);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    ++hits[DrawIndex(w, 3, u)];
  }
  EXPECT_EQ(hits[1], 0);  // a weight of 0 is never drawn
  EXPECT_NEAR(hits[0] / 40000.0, 0.25, 0.02);
  EXPECT_NEAR(hits[2] / 40000.0, 0.75, 0.02);
}
