/*
 * Folds warnings that share a key into one finding with a count. Findings are moved out at the
 * end, so moveInto belongs after the last add and is called once.
 */
#include "check/warnings.hpp"

#include <fmt/format.h>

namespace remitconv::check {

void Warnings::add(const std::string& key, const std::function<Finding()>& make, Occurrence place) {
  auto [it, inserted] = byKind_.try_emplace(key);
  if (inserted) {
    it->second.first = make();
    order_.push_back(key);
  } else {
    it->second.first.more.push_back(place);
  }
  ++it->second.count;
}

void Warnings::moveInto(std::vector<Finding>& findings) {
  // The map sorts by key; order_ keeps the order of arrival.
  for (const std::string& key : order_) {
    Aggregated& kind = byKind_[key];
    if (kind.count > 1) {
      kind.first.message += fmt::format(" ({} times; the first shown)", kind.count);
    }
    findings.push_back(std::move(kind.first));
  }
}

}  // namespace remitconv::check
