// Warnings that repeat (one per payment, say) are told once in the text, with their count.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "check/report.hpp"

namespace remitconv::check {

class Warnings {
 public:
  // Adds one occurrence of the warning of this key; make builds it the first time, and
  // the place of each later occurrence is kept as an Occurrence.
  void add(const std::string& key, const std::function<Finding()>& make, Occurrence place = {});

  // The warnings in the order their first occurrence came, each with its count.
  void moveInto(std::vector<Finding>& findings);

 private:
  struct Aggregated {
    Finding first;
    std::int64_t count = 0;
  };
  std::map<std::string, Aggregated> byKind_;
  std::vector<std::string> order_;
};

}  // namespace remitconv::check
