// jwhost: the exit statuses, and a finding that carries its own.
#pragma once

#include <string>
#include <vector>

namespace jwhost {

enum class Status : int {
  kDone = 0,
  kFileError = 1,    // a file could not be read or written, or a drawing not whole (convert,
                     // play's .jww)
  kUsage = 2,        // bad arguments
  kRefused = 3,      // t572's dialog refused the input
  kMisread = 4,      // the host would misread the batch file or lose part of the answer
  kNotModelled = 5,  // the batch file asks for something jwhost does not model
  kNotStarted = 6,   // the batch file or the program could not be started
  kFailed = 7,       // the transform ended with a status other than 0
  kNoAnswer = 8,     // JWC_TEMP.TXT unchanged (or gone) after the run: nothing was written
  kLateWrite = 9,    // JWC_TEMP.TXT rewritten after the run had ended
  kRoundBound = 10,  // the answers asked for more rounds than jwhost plays
};

constexpr int Code(Status s) {
  return static_cast<int>(s);
}

// A transform that did not do its part outranks the host's misreading of what it did,
// which outranks what is not modelled, which outranks a file error.
inline int Rank(Status s) {
  switch (s) {
    case Status::kNotStarted: return 10;
    case Status::kLateWrite: return 9;
    case Status::kNoAnswer: return 8;
    case Status::kFailed: return 7;
    case Status::kMisread: return 6;
    case Status::kRoundBound: return 5;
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
