// jwhost: the host's own drawings (.jww) wherever a full exchange file is taken, and the
// convert command that writes one as a full exchange file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jwhost {

// Whether the file is a .jww drawing: it begins with the drawing file's signature.
bool IsJwwFile(const std::string& path);

struct JwwAsFullOptions {
  bool paperUnits = false;  // coordinates as stored, with "bz" (#bz)
  bool utf8 = false;        // UTF-8 with a byte-order mark; else Shift-JIS, as the host writes
  bool expandBlocks = false;  // for drawing: block contents after each "BL" (not passed)
};

// Reads the drawing at path and gives it as the full exchange file the host would write
// from it (every section), in bytes. False with error ("<path>: offset N (0x…): expected
// …") when it cannot be read. notes: what the drawing holds that the file does not carry;
// leftOut: the offsets of the entities left out because a number of theirs is not finite.
bool ReadJwwAsFullFile(const std::string& path, std::string& bytes, std::string& error,
                       const JwwAsFullOptions& options = {}, std::vector<std::string>* notes = nullptr,
                       std::vector<std::uint64_t>* leftOut = nullptr);

// What is said of the entities left out (their offsets): a line each, at most 20 of them,
// and the count.
std::vector<std::string> LeftOutNotes(const std::vector<std::uint64_t>& offsets);

// The drawing after a play, as a .jww: what the host did to the drawing it passed.
struct JwwAfter {
  std::string passedFrom;           // the full exchange file the play started from (to check the
                                    // erased entities' places are the .jww's)
  std::size_t passed = 0;           // the entities read from it (each erased place below it)
  bool paperUnits = false;          // the drawing was passed in paper units ("bz")
  std::vector<std::size_t> erased;  // "hd": the places of the entities erased
  std::string applied;              // the answer as the host carries it out (UTF-8)
};

// Reads the drawing at in, erases what the answer erased and appends what it draws (lines,
// circles and arcs, points and marks, texts and solids, in the layer group and layer they
// were sent in, at that group's scale), and writes it to out through the writer's checked
// write (over in only when inPlace, after copying it to in + ".bak", which must not exist).
// notes: what was done and what of the answer was not carried over, a line per kind;
// complete: false when something was not. False, error set and nothing written (in as it
// was, no .bak), when it cannot be done safely.
bool WriteJwwAfter(const std::string& in, const std::string& out, const JwwAfter& after,
                   std::vector<std::string>& notes, bool& complete, std::string& error,
                   bool inPlace = false);

// jwhost convert: the drawing at in written to out ("-": standard output) as a full exchange
// file. The exit status as every jwhost command gives it; 1 also when entities were left out
// (the file is written without them).
int Convert(const std::string& in, const std::string& out, const JwwAsFullOptions& options);

}  // namespace jwhost
