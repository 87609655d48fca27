#include "generation/refinements/refinements.hpp"

#include "generation/item.hpp"

namespace quorvane::generation {

const std::array<RefinementHandler, RefinementCodeCount + 1> RefinementHandlers{};

void RunRefinement(int n) {
  const RefinementHandler handler = RefinementHandlers[static_cast<std::size_t>(n)];
  if (handler != nullptr) {
    handler();
  } else {
    ItemValue = 0;
  }
}

}  // namespace quorvane::generation
