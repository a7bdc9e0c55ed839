// jwhost play over many drawings (--out-dir, -j), as a user runs it: the example transform
// on a folder of drawings of every data version (and the host's own, when the corpus is
// there), one at a time and two at once; drawings that fail among them; and what is
// refused before anything runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "jww/JwwFile_testdocs.h"
#include "tools/jwhost/jwhost_testing.h"

namespace {

namespace fs = std::filesystem;
using jwhost::testing::Q;
using jwhost::testing::ReadAll;
using jwhost::testing::Script;
using jwhost::testing::Sh;
using ::testing::HasSubstr;

// Every file of a folder by name, with its bytes.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> m;
  if (!fs::exists(folder)) return m;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) m[fs::relative(e.path(), folder).string()] = ReadAll(e.path());
  return m;
}

class Batch : public ::testing::Test {
 protected:
  fs::path dir, run, drawings;
  std::string out, err;
  void SetUp() override {
    dir =
        fs::temp_directory_path() / ("jwhost-batch-test-" + std::to_string(std::random_device{}()));
    run = dir / "run";
    drawings = dir / "drawings";
    fs::create_directories(run);
    fs::create_directories(drawings);
    fs::copy_file(RECOLOUR_BAT_FILE, run / "recolour.bat");
    fs::copy_file(RECOLOUR_EXE, run / "recolour");
    // Drawings of lines, circles, points and texts.
    for (const int version : {351, 420, 600, 700})
      for (const bool unicode : {false, true})
        Write(drawings / ("v" + std::to_string(version) + (unicode ? "u" : "a") + ".jww"), version,
              unicode);
  }
  void TearDown() override {
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(dir, ec);
  }
  static void Write(const fs::path& p, int version, bool unicode,
                    const std::u16string& text = u"A text") {
    JwwFile::Document doc = JwwFile::testing::EveryClass(version);
    // Kinds whose recoloured copies all reach a .jww: no insertion (which the example
    // refuses), solid or dimension.
    doc.entities.insertions.clear();
    doc.entities.solids.clear();
    doc.entities.dimensions.clear();
    std::erase_if(doc.entities.refs, [](auto r) {
      return r.kind == JwwFile::Kind::Insertion || r.kind == JwwFile::Kind::Solid ||
             r.kind == JwwFile::Kind::Dimension;
    });
    for (auto& t : doc.entities.texts) t.text = text;
    std::ofstream(p, std::ios::binary) << JwwFile::testing::Write(doc, unicode);
  }
  // jwhost play of the example on the drawings given, with the range around everything.
  int Play(const std::string& drawingsAndOptions, const std::string& exec = "recolour") {
    const int rc = Sh(std::string(JWHOST_EXE) + " play --bat " + Q(run / "recolour.bat") + " " +
                      drawingsAndOptions + " --range -1e6,-1e6,1e6,1e6 --exec " + Q(run / exec) +
                      " >" + Q(dir / "out.txt") + " 2>" + Q(dir / "err.txt"));
    out = ReadAll(dir / "out.txt");
    err = ReadAll(dir / "err.txt");
    return rc;
  }
};

// One at a time and two at once give the same files, each the bytes one play of that
// drawing writes; the summary lists the drawings in input order; nothing is left in the
// batch file's folder or changed among the drawings.
TEST_F(Batch, OneAtATimeAndTwoAtOnceGiveTheSameFiles) {
  std::string given = Q(drawings);
  std::vector<std::string> names;
  std::map<std::string, fs::path> inputOf;
  for (const auto& e : fs::directory_iterator(drawings)) {
    names.push_back(e.path().filename().string());
    inputOf[names.back()] = e.path();
  }
  std::vector<fs::path> files;
  for (const char* name : {"2blocks.jww", "non_block.jww"})
    if (fs::exists(fs::path(JWW_CORPUS_DIR) / name))
      files.push_back(fs::path(JWW_CORPUS_DIR) / name);
  // An exchange file gives the exchange file after.
  fs::create_directories(dir / "exchange");
  files.push_back(dir / "exchange" / "plan.txt");
  ASSERT_EQ(Sh(std::string(JWHOST_EXE) + " convert " + Q(drawings / "v600a.jww") + " -o " +
               Q(files.back())),
            0);
  for (const auto& f : files) {
    given += " " + Q(f);
    names.push_back(f.filename().string());
    inputOf[names.back()] = f;
  }
  const auto drawingsBefore = Files(drawings), runBefore = Files(run);
  std::map<std::string, std::string> outputs[2];
  for (const int jobs : {1, 2}) {
    SCOPED_TRACE(jobs);
    const fs::path to = dir / ("out" + std::to_string(jobs));
    // 2blocks.jww holds insertions, which the example refuses: it answers with an error.
    const int status = Play(given + " --out-dir " + Q(to) + " -j " + std::to_string(jobs));
    ASSERT_EQ(status, 0) << out << err;
    outputs[jobs - 1] = Files(to);
    EXPECT_EQ(outputs[jobs - 1].size(), names.size()) << out;
    EXPECT_THAT(out, HasSubstr("summary: " + std::to_string(names.size()) + " drawings, "));
    EXPECT_THAT(out, HasSubstr(", 0 failed;"));
    // The table in input order: the folder's drawings sorted by name, then the files given.
    std::size_t at = out.find("| drawing | status | result |");
    ASSERT_NE(at, std::string::npos) << out;
    std::vector<std::string> order(names.begin(), names.begin() + 8);
    std::sort(order.begin(), order.end());
    order.insert(order.end(), names.begin() + 8, names.end());
    for (const auto& n : order) {
      const std::size_t next = out.find(n + " | 0 | ", at);
      EXPECT_NE(next, std::string::npos) << n << " after offset " << at << ":\n" << out;
      at = next;
    }
    EXPECT_EQ(Files(drawings), drawingsBefore);
    EXPECT_EQ(Files(run), runBefore);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  // Each as one play writes it.
  for (const auto& [name, bytes] : outputs[0]) {
    const fs::path one = dir / ("one" + fs::path(name).extension().string());
    ASSERT_EQ(Play(Q(inputOf.at(name)) + " -o " + Q(one)), 0) << err;
    EXPECT_EQ(ReadAll(one), bytes) << name;
  }
  // The full exchange file after, recoloured.
  EXPECT_THAT(outputs[0].at("plan.txt"), ::testing::StartsWith("file="));
  EXPECT_NE(outputs[0].at("plan.txt"), ReadAll(inputOf.at("plan.txt")));
}

// A drawing that fails does not stop the others: each failed one is in the summary with its
// reason, the others are written, and the status is the first of theirs in the ranking.
TEST_F(Batch, AFailureDoesNotStopTheOthers) {
  // The transform crashes on the drawing whose text says so, and answers nothing on the
  // one whose text says that.
  Script(run / "picky",
         "if grep -q crash JWC_TEMP.TXT; then kill -SEGV $$; fi\n"
         "if grep -q silent JWC_TEMP.TXT; then exit 0; fi\n"
         "exec \"$(dirname \"$0\")/recolour\"\n");
  const std::string cut = ReadAll(drawings / "v600a.jww");
  const struct {
    const char* name;
    int status;  // of the batch
    const char* says;
  } rows[] = {
      {"broken.jww", 1, "/broken.jww | 1 | failed: "},
      {"crash.jww", 8, "/crash.jww | 8 | failed: the transform ended with exit status 139"},
      {"silent.jww", 8, "/silent.jww | 8 | answered nothing: JWC_TEMP.TXT is unchanged"},
      {"notjww.jww", 2, "needs a .jww drawing to start from"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const fs::path bad = drawings / r.name, to = dir / "out";
    const std::string name = r.name;
    if (name == "broken.jww") std::ofstream(bad, std::ios::binary) << cut.substr(0, cut.size() / 2);
    if (name == "crash.jww") Write(bad, 600, false, u"crash");
    if (name == "silent.jww") Write(bad, 420, true, u"silent");
    if (name == "notjww.jww") std::ofstream(bad, std::ios::binary) << "hello";
    EXPECT_EQ(Play(Q(drawings) + " --out-dir " + Q(to) + " -j 2", "picky"), r.status) << out << err;
    EXPECT_THAT(out, HasSubstr(r.says)) << out;
    EXPECT_THAT(out, HasSubstr("summary: 9 drawings, 8 played, "));
    EXPECT_THAT(out, HasSubstr(std::string("exit status ") + std::to_string(r.status)));
    // The other eight are played and written.
    for (const auto& e : fs::directory_iterator(drawings))
      if (e.path().filename() != r.name) {
        EXPECT_TRUE(fs::exists(to / e.path().filename())) << e.path();
        EXPECT_THAT(out, HasSubstr("/" + e.path().filename().string() + " | 0 | played: "));
      }
    fs::remove(bad);
    fs::remove_all(to);
  }
  // A drawing that is not there.
  EXPECT_EQ(
      Play(Q(drawings) + " " + Q(dir / "nothere.jww") + " --out-dir " + Q(dir / "out"), "picky"), 1)
      << out << err;
  EXPECT_THAT(out, HasSubstr("nothere.jww | 1 | failed: cannot read " +
                             (dir / "nothere.jww").string() + ": no such file"));
  EXPECT_THAT(out, HasSubstr("summary: 9 drawings, 8 played, 0 answered nothing, 1 failed;"));
}

// Drawings kept in the batch file's folder are not copied with it for each drawing (nor is
// the output folder there): the transform finds only its own files beside it.
TEST_F(Batch, DrawingsBesideTheTransformAreNotCopied) {
  fs::rename(drawings, run / "drawings");
  fs::copy_file(run / "drawings" / "v600a.jww", run / "loose.jww");
  Script(run / "alone",
         "cd \"$(dirname \"$0\")\" || exit 9\n"
         "if [ -e drawings ] || [ -e loose.jww ] || [ -e out ]; then exit 3; fi\n"
         "exec ./recolour\n");
  for (const char* slash : {"", "/"}) {
    SCOPED_TRACE(slash);
    ASSERT_EQ(Play(Q((run / "drawings").string() + slash) + " " + Q(run / "loose.jww") +
                       " --out-dir " + Q(run / "out") + " -j 2",
                   "alone"),
              0)
        << out << err;
    EXPECT_THAT(out, HasSubstr("summary: 9 drawings, 9 played, "));
    fs::remove_all(run / "out");
  }
}

// What is refused before anything runs: no transform is started, no drawing after is
// written, the drawings stay as they were.
TEST_F(Batch, RefusedBeforeAnythingRuns) {
  fs::create_directories(dir / "other");
  fs::copy_file(drawings / "v600a.jww", dir / "other" / "V600A.JWW");
  fs::create_directories(dir / "full");
  fs::copy_file(drawings / "v351a.jww", dir / "full" / "v351a.jww");
  std::ofstream(dir / "plain").close();
  Script(run / "tell", "touch \"$(dirname \"$0\")/../ran\"\nexec \"$(dirname \"$0\")/recolour\"\n");
  const struct {
    std::string args;
    int status;
    std::string says;
  } rows[] = {
      // Two drawings of one name (in any case) would write one file.
      {Q(drawings) + " " + Q(dir / "other") + " --out-dir " + Q(dir / "out"), 2,
       "v600a.jww and " + (dir / "other" / "V600A.JWW").string() + " would both be written as"},
      // The drawings' own folder as the output folder.
      {Q(drawings) + " --out-dir " + Q(drawings), 2,
       "is a drawing played: the input is never overwritten"},
      // A drawing after of that name is there already.
      {Q(drawings) + " --out-dir " + Q(dir / "full"), 2, "v351a.jww exists: give --overwrite"},
      // A folder that cannot be made.
      {Q(drawings) + " --out-dir " + Q(dir / "plain" / "out"), 1, "cannot write in the folder"},
      // No drawing at all.
      {Q(dir / "run") + " --out-dir " + Q(dir / "out"), 2, "no drawing to play"},
      // Several drawings need --out-dir; -j needs it too.
      {Q(drawings / "v351a.jww") + " " + Q(drawings / "v420a.jww") + " -o " + Q(dir / "a.jww"), 2,
       "several drawings: give --out-dir DIR"},
      {Q(drawings / "v351a.jww") + " -o " + Q(dir / "a.jww") + " -j 2", 2, "-j"},
  };
  const auto before = Files(dir);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.args);
    EXPECT_EQ(Play(r.args, "tell"), r.status) << out << err;
    EXPECT_THAT(err, HasSubstr(r.says));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(fs::exists(dir / "ran"));
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_FALSE(fs::exists(dir / "a.jww"));
    auto now = Files(dir);
    now.erase("out.txt");
    now.erase("err.txt");
    EXPECT_EQ(now, before);
  }
  // Asked to, it replaces the file there.
  EXPECT_EQ(
      Play(Q(drawings / "v351a.jww") + " --out-dir " + Q(dir / "full") + " --overwrite", "tell"), 0)
      << err;
  EXPECT_NE(ReadAll(dir / "full" / "v351a.jww"), ReadAll(drawings / "v351a.jww"));
}

}  // namespace
