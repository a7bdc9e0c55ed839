// jwhost: the transform run as the host runs it. The batch file through the command
// interpreter (Wine's on Linux) with the parameters as given, or a program standing in for
// it, in the folder of the exchange file; and what became of JWC_TEMP.TXT after.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/jwhost/jwhost_threads.h"

namespace jwhost {

// The environment variable that carries the batch file and its parameters to cmd.
inline constexpr char kRunVariable[] = "JWHOST_RUN";

// How long JWC_TEMP.TXT is watched after the run while a program the transform started
// still runs: a write then comes after the host has read the file.
inline constexpr int kLateWatchMs = 3000;

// What cmd is given to run a batch file: args follow the interpreter's name, run is the
// value of kRunVariable. cmd expands %JWHOST_RUN% once and never expands the result again,
// so a % of a path or a parameter arrives as it is; inside the quotes no & | < > ( ) ^ is
// read as cmd's own. The batch file is quoted; a parameter is quoted only when it holds a
// blank, a tab or one of , ; = & | < > ( ) ^ (it then reaches %N with its quotes, and %~N
// without them), else passed bare. No " or line break may be in one (ParameterProblem).
struct CmdLine {
  std::string args;  // "/s /c %JWHOST_RUN%"
  std::string run;   // "\"C:\\a b\\x.bat\" 1 \"a|b\""
};
CmdLine CmdLineFor(const std::string& windowsBat, const std::vector<std::string>& params);

// Why a parameter cannot reach a batch file intact; empty when it can.
std::string ParameterProblem(const std::string& param);

// Whether the cmd run here expands %JWHOST_RUN% once, as Windows' does. Wine's expands the
// result again (tried with Wine 8: "x%OS%y" arrives as "xWindows_NTy", in a parameter, in
// the batch file's path and in %1 and %~dp0 inside the batch file): false on Linux and
// under Wine.
bool CmdExpandsOnce();

// Why text (a parameter or the batch file's path) cannot reach the batch file intact
// through the cmd run here; empty when it can.
std::string CmdProblem(const std::string& text, const std::string& what);

// What to run: exec with the parameters when given, else the batch file through cmd.
struct RunSpec {
  std::string folder;  // the current folder of the run (UTF-8)
  std::string bat;     // the batch file (UTF-8)
  std::vector<std::string> params;
  std::optional<std::string> exec;
  std::string exchange;  // JWC_TEMP.TXT, read right after the run and watched
};

struct Ran {
  bool started = false;
  std::string why;  // why it could not be started
  std::string how;  // what was run
  int exitCode = 0;
  std::optional<std::string> answer;  // JWC_TEMP.TXT as read after the run; none: gone
  bool late = false;                  // JWC_TEMP.TXT changed after the run had ended
  bool lingered = false;              // a program it started still ran when it ended
};

// Why exec cannot be started, checked before the run; empty when it can.
std::string ExecProblem(const std::string& exec);

// Runs the transform and waits for it; reads the exchange file, then watches it for
// kLateWatchMs while a program the transform started still runs.
Ran RunTransform(const RunSpec& spec);

// This program's own file (UTF-8); empty when it cannot be told.
std::string SelfPath();

// A program run to its end in folder, its standard output and error written to files and
// its input empty. Nothing process-wide is changed (no subreaper, signal mask or
// environment) and no handle of another run reaches it, so that several threads may run
// one each: a batch plays each drawing in a jwhost of its own, which watches its transform
// alone.
struct Child {
  bool started = false;
  std::string why;   // why it could not be started
  int exitCode = 0;  // 128 + the signal when one ended it (Linux)
};
Child RunProgram(const std::vector<std::string>& argv, const std::string& folder,
                 const std::string& outFile, const std::string& errFile);

// Held by RunProgram while it starts a program. A thread writing a program file takes it
// too: a program started meanwhile would inherit the file open for writing (until its own
// exec, or for its life), and the program written could then not be run ("text file
// busy").
Lock& StartLock();

}  // namespace jwhost
