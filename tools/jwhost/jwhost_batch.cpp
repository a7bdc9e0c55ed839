// jwhost play over many drawings.
#include "tools/jwhost/jwhost_batch.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>  // std::lock_guard
#include <ostream>
#include <set>
#include <sstream>

#include "tools/jwhost/jwhost_files.h"
#include "tools/jwhost/jwhost_process.h"
#include "tools/jwhost/jwhost_text.h"
#include "tools/jwhost/jwhost_threads.h"

namespace jwhost {

namespace fs = std::filesystem;

namespace {

// A number as the shortest text that reads back as the same double.
std::string Exact(double v) {
  char buf[32];
  // Without a precision, to_chars gives the shortest form. The longest for a double has 24
  // characters, as in -2.2250738585072014e-308, so it fits in 32. No ending zero is written, so
  // r.ptr marks the end.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Whether p lies in folder (both absolute and normal).
bool Inside(const fs::path& p, const fs::path& folder) {
  // Compared by whole path elements: for the folder /a/b, /a/b/x gives "x" and is inside, while
  // /a/bc gives "../bc" and is not. An empty result means that no relative path exists.
  const fs::path rel = p.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != "..";
}

// The folder copied whole, but for the entries equivalent to one of skip (the output folder
// and the batch's own work folder) or named in drawings (the drawings played and their
// folders, absolute and normal), when they lie in it.
void CopyFolder(const fs::path& from, const fs::path& to, const std::vector<fs::path>& skip,
                const std::set<fs::path>& drawings) {
  fs::create_directory(to);
  for (const auto& e : fs::directory_iterator(from)) {
    std::error_code ec;
    // The drawings are matched by path text, which works because from is absolute and normal. The
    // skip folders are matched as files on disk, so another spelling or a link still counts.
    // Without the skip, a work folder lying under from would be copied into itself without end.
    if (drawings.count(e.path()) || std::any_of(skip.begin(), skip.end(), [&](const fs::path& s) {
          return fs::equivalent(e.path(), s, ec);
        }))
      continue;
    const fs::path target = to / e.path().filename();
    // Links are tested first because is_directory follows them: a link to a parent folder would
    // otherwise be entered again and again.
    if (e.is_symlink())
      fs::copy_symlink(e.path(), target);
    else if (e.is_directory())
      CopyFolder(e.path(), target, skip, drawings);
    else
      fs::copy_file(e.path(), target);
  }
}

// A folder of its own under the system's temporary folder.
fs::path NewWorkFolder() {
  const fs::path tmp = fs::temp_directory_path();
  auto n = std::chrono::steady_clock::now().time_since_epoch().count();
  for (;; ++n) {
    const fs::path p = tmp / ("jwhost-batch-" + std::to_string(n));
    // create_directory returns false for a folder that is already there, so a taken name moves on
    // to the next number, and two batches never share a folder. Other errors throw, and PlayBatch
    // catches them.
    if (fs::create_directory(p)) return p;
  }
}

// What playOne returns for one drawing. The defaults read as done with an empty report, so each
// way a run can fail has to set the status.
struct Result {
  Status status = Status::kDone;
  PlayReport report;
  bool haveReport = false;
};

// The order matters: PlayBatch uses these values as indexes into its three counts.
enum class Kind { kPlayed, kNothing, kFailed };

// Status and kind are separate: kDone with 0 erased and 3 added is played, kDone with 0 and 0 is
// nothing, and kNoAnswer with exit code 139 is failed.
Kind KindOf(const Result& r) {
  if (r.status == Status::kDone)
    return r.report.erased + r.report.added > 0 ? Kind::kPlayed : Kind::kNothing;
  // No answer from a transform that says it did its part; one that crashed failed.
  return r.status == Status::kNoAnswer && r.report.exitCode == 0 ? Kind::kNothing : Kind::kFailed;
}

// What became of a drawing, in a few words.
std::string Said(const Result& r) {
  const PlayReport& p = r.report;
  switch (KindOf(r)) {
    case Kind::kPlayed:
      return "played: " + std::to_string(p.erased) + " erased, " + std::to_string(p.added) +
             " added";
    case Kind::kNothing:
      return "answered nothing: " + p.reason;
    case Kind::kFailed:
      return "failed: " + p.reason + (p.written ? "" : " (no drawing after written)");
  }
  return {};
}

// Reads back what ReportLine writes. On false the counts in r may already be partly filled, so the
// caller must set status and reason itself. The number is cast straight to Status, so the
// enumerators must have the values that Code gives.
bool ReadReport(const fs::path& file, Result& r) {
  std::string text;
  if (!ReadBytes(file, text)) return false;
  std::istringstream in(text);
  int status = 0, written = 0;
  if (!(in >> status >> r.report.erased >> r.report.added >> written >> r.report.exitCode))
    return false;
  // Drops the one space after the exit code; getline would otherwise keep it at the front of the
  // reason.
  in.get();
  std::getline(in, r.report.reason);
  r.status = static_cast<Status>(status);
  r.report.written = written != 0;
  return true;
}

// The first line jwhost wrote on its standard error (what was wrong with its arguments),
// for when it left no report.
std::string FirstLine(const fs::path& file) {
  std::string text;
  ReadBytes(file, text);
  // Without a line break find gives npos, and substr then returns the whole text.
  return text.substr(0, text.find('\n'));
}

}  // namespace

std::vector<std::string> BatchDrawings(const std::vector<std::string>& given, std::ostream& err) {
  std::vector<std::string> out;
  for (const auto& g : given) {
    const fs::path p = PathOf(g);
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
      // Anything that is not a folder passes unchecked, even a missing file; playOne reports it
      // later, so the other drawings are still played.
      out.push_back(g);
      continue;
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(p, ec)) {
      const std::string name = Utf8Of(e.path().filename());
      if (e.is_regular_file(ec) && IsJwwName(name)) names.push_back(name);
    }
    if (ec) err << "jwhost: note: cannot list the folder " << g << ": " << ec.message() << "\n";
    if (names.empty()) err << "jwhost: note: the folder " << g << " holds no .jww drawing\n";
    // Directory iteration has no set order. Names sort by their bytes, so "B.jww" comes before
    // "a.jww".
    std::sort(names.begin(), names.end());
    for (const auto& n : names) out.push_back(Utf8Of(p / PathOf(n)));
  }
  return out;
}

// The reason goes last because it may hold spaces, and its line breaks become spaces because
// ReadReport takes only one line. Code 8, nothing erased, added or written, and exit code 139 give
// "8 0 0 0 139 " and the reason.
std::string ReportLine(Status status, const PlayReport& r) {
  std::string reason = r.reason;
  std::replace(reason.begin(), reason.end(), '\n', ' ');
  return std::to_string(Code(status)) + " " + std::to_string(r.erased) + " " +
         std::to_string(r.added) + " " + (r.written ? "1" : "0") + " " +
         std::to_string(r.exitCode) + " " + reason + "\n";
}

Status PlayBatch(const BatchInput& in, std::ostream& out, std::ostream& err) {
  const std::vector<std::string> drawings = BatchDrawings(in.drawings, err);
  if (drawings.empty()) {
    err << "jwhost: no drawing to play\n";
    return Status::kUsage;
  }
  std::error_code ec;
  const fs::path outDir = fs::absolute(PathOf(in.outDir)).lexically_normal();

  // Every drawing after has a name of its own and replaces no drawing unasked; checked
  // before anything is played.
  std::vector<fs::path> outputs;
  // Maps the lower-case file name to the index of the first drawing that has it, so v600a.jww and
  // V600A.JWW clash, as does one drawing given twice.
  std::map<std::string, std::size_t> byName;
  std::set<fs::path> inputs;
  // Canonical paths let an input be recognised through links or "..", and the weak form also
  // accepts drawings that do not exist.
  for (const auto& d : drawings) inputs.insert(fs::weakly_canonical(fs::absolute(PathOf(d)), ec));
  std::vector<std::string> existing;
  for (std::size_t k = 0; k < drawings.size(); ++k) {
    const fs::path name = PathOf(drawings[k]).filename();
    const auto [at, fresh] = byName.emplace(Lower(Utf8Of(name)), k);
    if (!fresh) {
      err << "jwhost: " << drawings[at->second] << " and " << drawings[k]
          << " would both be written as " << Utf8Of(outDir / name)
          << ": give each drawing a name of its own (nothing was played)\n";
      return Status::kUsage;
    }
    outputs.push_back(outDir / name);
    if (!fs::exists(outputs.back(), ec)) continue;
    // Tested before the overwrite option is looked at, so that option cannot lift this refusal.
    if (inputs.count(fs::weakly_canonical(outputs.back(), ec))) {
      err << "jwhost: " << Utf8Of(outputs.back())
          << " is a drawing played: the input is never overwritten; give another --out-dir\n";
      return Status::kUsage;
    }
    // Collected rather than refused at once, so that the message can count them: three files give
    // the first name and "(and 2 more)".
    if (!in.overwrite) existing.push_back(Utf8Of(outputs.back()));
  }
  if (!existing.empty()) {
    err << "jwhost: " << existing.front() << " exists"
        << (existing.size() > 1 ? " (and " + std::to_string(existing.size() - 1) + " more)" : "")
        << ": give --overwrite to replace the files of that name in " << Utf8Of(outDir)
        << " (nothing was played)\n";
    return Status::kUsage;
  }
  // The error is not looked at here; the probe file below decides, and it also catches a folder
  // that exists but cannot be written.
  fs::create_directories(outDir, ec);
  {
    const fs::path probe = outDir / (".jwhost-probe-" + std::to_string(drawings.size()));
    const bool writable = WriteBytes(probe, "");
    fs::remove(probe, ec);
    if (!writable) {
      err << "jwhost: cannot write in the folder " << Utf8Of(outDir) << " (nothing was played)\n";
      return Status::kFileError;
    }
  }

  const fs::path batFile = fs::absolute(PathOf(in.play.bat)).lexically_normal();
  const fs::path batDir = batFile.parent_path();
  fs::path work;
  try {
    work = NewWorkFolder();
  } catch (const fs::filesystem_error& e) {
    err << "jwhost: cannot make a work folder: " << e.what() << "\n";
    return Status::kFileError;
  }
  // A batch file in the root folder has a parent without a name, so "folder" stands in.
  const std::string copyName = batDir.has_filename() ? Utf8Of(batDir.filename()) : "folder";
  // Drawings kept beside the transform are not copied for each drawing.
  std::set<fs::path> played;
  // Both lists are needed: the given one holds whole folders, the expanded one the single files.
  // When the batch file's own folder is given, it is still copied, but without its drawings, since
  // CopyFolder tests only entries.
  for (const auto* list : {&in.drawings, &drawings})
    for (const auto& d : *list) {
      const fs::path p = fs::absolute(PathOf(d)).lexically_normal();
      played.insert(p.has_filename() ? p : p.parent_path());  // "folder/" as "folder"
    }

  // One drawing in a jwhost of its own, in a copy of the batch file's folder: the
  // transform writes JWC_TEMP.TXT beside itself, and what it leaves there reaches no other
  // drawing, so that the drawings after do not depend on the order or on -j.
  const auto playOne = [&](std::size_t k) {
    Result r;
    // Named by index, so no two workers ever share a folder.
    const fs::path dir = work / std::to_string(k);
    std::error_code ec;
    if (!fs::is_regular_file(PathOf(drawings[k]), ec)) {
      r.status = Status::kFileError;
      r.report.reason = "cannot read " + drawings[k] + ": " +
                        (fs::exists(PathOf(drawings[k]), ec) ? "not a file" : "no such file");
      return r;
    }
    try {
      fs::create_directory(dir);
      const fs::path copy = dir / PathOf(copyName);
      {
        const std::lock_guard<Lock> lock(StartLock());
        CopyFolder(batDir, copy, {outDir, work}, played);
      }
      std::vector<std::string> argv = {
          in.self, "play", "--bat", Utf8Of(copy / batFile.filename()), "-o", Utf8Of(outputs[k])};
      if (in.play.range) {
        const Range& g = *in.play.range;
        argv.push_back("--range");
        // Exact hands the child the very same doubles; std::to_string would turn 0.1234567 into
        // 0.123457.
        argv.push_back(Exact(g.x1) + "," + Exact(g.y1) + "," + Exact(g.x2) + "," + Exact(g.y2));
      }
      for (const auto& [x, y] : in.play.points) {
        argv.push_back("--point");
        argv.push_back(Exact(x) + "," + Exact(y));
      }
      // Zero means no item was chosen. It must not be passed on, as jwhost refuses --menu 0.
      if (in.play.menu > 0) {
        argv.push_back("--menu");
        argv.push_back(std::to_string(in.play.menu));
      }
      for (const auto& o : in.play.options) {
        argv.push_back("--option");
        argv.push_back(o);
      }
      if (in.play.exec) {
        // A program in the batch file's folder runs from the copy, beside its JWC_TEMP.TXT.
        const fs::path exec = fs::absolute(PathOf(*in.play.exec)).lexically_normal();
        argv.push_back("--exec");
        // With the batch file in /t/run, /t/run/bin/x becomes bin/x in the copy, while /usr/bin/x
        // stays as it is.
        argv.push_back(
            Utf8Of(Inside(exec, batDir) ? copy / exec.lexically_relative(batDir) : exec));
      }
      argv.push_back("--batch-report");
      argv.push_back(Utf8Of(dir / "report.txt"));
      argv.push_back(Utf8Of(fs::absolute(PathOf(drawings[k]))));
      const Child c =
          RunProgram(argv, Utf8Of(copy), Utf8Of(dir / "out.txt"), Utf8Of(dir / "err.txt"));
      // Three outcomes: the child did not start, it left no readable report, or its report fills
      // r. The c.exitCode here is that of the child jwhost, not the transform's exit code in the
      // report.
      if (!c.started) {
        r.status = Status::kFileError;
        r.report.reason = "cannot run jwhost for it: " + c.why;
      } else if (!ReadReport(dir / "report.txt", r)) {
        r.status = Status::kFileError;
        r.report.reason = "jwhost ended with status " + std::to_string(c.exitCode) +
                          " and no report: " + FirstLine(dir / "err.txt");
      }
    } catch (const std::exception& e) {
      r.status = Status::kFileError;
      r.report.reason = std::string("cannot prepare its run: ") + e.what();
    }
    // Runs after a failure too, so finished copies do not pile up during a long batch. An error in
    // removing does not change the result.
    fs::remove_all(dir, ec);
    return r;
  };

  // Sized before the threads start and never resized: each worker writes only the slot of its own
  // index, so the slots need no lock.
  std::vector<Result> results(drawings.size());
  std::atomic<std::size_t> next{0};
  std::size_t done = 0;
  Lock said;
  const auto worker = [&](std::size_t) {
    // The atomic increment hands out each index once. A worker stops at the first index past the
    // end.
    for (std::size_t k; (k = next++) < drawings.size();) {
      results[k] = playOne(k);
      // Guards both out and the plain counter done. The number counts finished drawings, so with
      // two jobs [1/9] may be the second drawing.
      const std::lock_guard<Lock> lock(said);
      out << "[" << ++done << "/" << drawings.size() << "] " << drawings[k] << ": "
          << Said(results[k])
          << (results[k].status == Status::kDone
                  ? std::string()
                  : " (status " + std::to_string(Code(results[k].status)) + ")")
          << "\n"
          << std::flush;
    }
  };
  // Jobs below 1 count as 1, and 8 jobs for 3 drawings start 3 threads.
  const std::size_t threads =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(in.jobs, 1)), drawings.size());
  // Must return only when every worker has ended, as the work folder is removed and the results
  // are read without a lock from here on.
  RunThreads(threads, worker);
  fs::remove_all(work, ec);

  std::size_t count[3] = {0, 0, 0};
  Status status = Status::kDone;
  for (const auto& r : results) {
    ++count[static_cast<int>(KindOf(r))];
    // Kept apart from the counts: a drawing that answered nothing can have a status other than
    // done, so a batch with 0 failed may still end with a nonzero status.
    status = Worse(status, r.status);
  }
  out << "\nsummary: " << drawings.size() << " drawings, " << count[0] << " played, " << count[1]
      << " answered nothing, " << count[2] << " failed; the drawings after in " << Utf8Of(outDir)
      << "\n| drawing | status | result |\n|---|---|---|\n";
  for (std::size_t k = 0; k < drawings.size(); ++k)
    out << "| " << drawings[k] << " | " << Code(results[k].status) << " | " << Said(results[k])
        << " |\n";
  if (status != Status::kDone)
    out << "exit status " << Code(status)
        << ": the first of the drawings' statuses in the order 6, 9, 8, 7, 4, 10, 5, 3, 1, 2\n";
  return status;
}

}  // namespace jwhost
