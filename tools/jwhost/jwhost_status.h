// jwhost: the exit statuses, and a finding that carries its own.
#pragma once

#include <string>
#include <vector>

namespace jwhost {

enum class Status : int {
  kDone = 0,
  kFileError = 1,    // a file could not be read or written, or a drawing not whole (convert)
  kUsage = 2,        // bad arguments
  kRefused = 3,      // t572's dialog refused the input
  kMisread = 4,      // the host would misread the batch file or lose part of the answer
  kNotModelled = 5,  // the batch file asks for something jwhost does not model
};

constexpr int Code(Status s) {
  return static_cast<int>(s);
}

// Misreading outranks what is not modelled, which outranks a file error.
inline int Rank(Status s) {
  switch (s) {
    case Status::kMisread: return 5;
    case Status::kNotModelled: return 4;
    case Status::kRefused: return 3;
    case Status::kFileError: return 2;
    case Status::kUsage: return 1;
    case Status::kDone: return 0;
  }
  return 0;
}

inline Status Worse(Status a, Status b) {
  return Rank(b) > Rank(a) ? b : a;
}

// Something jwhost found, with the status it gives the run.
struct Finding {
  Status status;
  std::string text;
};
using Findings = std::vector<Finding>;

inline Status WorstOf(const Findings& f, Status start = Status::kDone) {
  for (const Finding& x : f) start = Worse(start, x.status);
  return start;
}

}  // namespace jwhost
