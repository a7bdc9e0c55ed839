// jwhost: running the transform's dialog headless, as the host would start it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/jwhost/jwhost_bat.h"
#include "tools/jwhost/jwhost_exchange.h"
#include "tools/jwhost/jwhost_files.h"
#include "tools/jwhost/jwhost_status.h"

namespace jwhost {

// What the user does in the dialog. Unset values stay as the dialog shows them (from its
// settings file, or the defaults).
struct DialogInput {
  std::optional<int> col;             // line-colour list index
  std::optional<int> ltp;             // line-type list index
  std::optional<std::u16string> wid;  // width, as typed
  std::optional<bool> twoLines;
  std::optional<std::u16string> dst;  // spacing, as typed
  bool cancel = false;                // Cancel instead of OK
};

struct DialogOutcome {
  bool confirmed = false;                   // OK was accepted and the run wrote its answer
  std::vector<std::u16string> messages;     // message boxes shown
  std::vector<std::u16string> statusTexts;  // the status label at each repaint
};

// Shows the dialog of a transform whose executable would be exePath (the exchange file
// and the settings file lie beside it), enters the input, presses OK or Cancel, and
// closes it. A refused OK is followed by closing the window, which writes nothing.
DialogOutcome RunDialog(const std::u16string& exePath, const DialogInput& input);

// One run of t572 as the host carries it out through a batch file: the host's
// JWC_TEMP.TXT from the full exchange file for the user's part (the range, the points)
// and the menu item, the dialog, and what the host takes from the answer.
struct HostRun {
  Status status = Status::kDone;
  bool ran = false;                   // the dialog was shown (something was selected)
  std::vector<std::string> report;    // what the host did
  std::vector<std::string> problems;  // what went wrong, each on its own line
};
HostRun RunThroughBat(const std::filesystem::path& folder, std::string_view full,
                      const BatFile& bat, const DialogInput& input, const UserPart& user = {},
                      int menuItem = 0);

}  // namespace jwhost
