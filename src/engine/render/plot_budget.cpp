#include "engine/render/plot_budget.h"

namespace vz::engine::render {

namespace {
// Often enough that a stop request is met at once, rarely enough to cost nothing.
constexpr uint64_t kStepsBetweenChecks = 4096;
}  // namespace

PlotBudgetExceeded::PlotBudgetExceeded(uint64_t budget)
    : std::runtime_error("the drawing needs more than the plot budget of " +
                         std::to_string(budget) +
                         " steps (entities, block placements and primitives)"),
      budget_(budget) {}

void PlotBudget::Check() {
  next_check_ = spent_ + kStepsBetweenChecks;
  if (limits_.cancel && limits_.cancel()) throw PlotCancelled();
}

}  // namespace vz::engine::render
