#include "generation/refinements/refinements.hpp"

#include <limits>

#include "generation/item.hpp"

namespace quorvane::generation {

const std::array<Refinement, RefinementCodeCount + 1> Refinements{};

void RunRefinement(int n) {
  const Refinement& refinement = Refinements[static_cast<std::size_t>(n)];
  if (refinement.Run != nullptr) {
    refinement.Run();
  } else {
    ItemValue = 0;
  }
}

double RefinementExpectedValue(int n, int lowRoll, int highRoll) {
  const Refinement& refinement = Refinements[static_cast<std::size_t>(n)];
  if (refinement.Run == nullptr) return 0;
  if (refinement.ExpectedValue == nullptr) return std::numeric_limits<double>::quiet_NaN();
  return refinement.ExpectedValue(lowRoll, highRoll);
}

}  // namespace quorvane::generation
