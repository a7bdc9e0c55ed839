// Fuzz target: the whole transform, headless, as the host would run it: an arbitrary
// exchange file and settings file beside the program, arbitrary values in the dialog, then
// OK or Cancel and the close. Checks: a cancelled or refused dialog leaves both files as they
// were; a confirmed one answers with lines that are all commands the reader takes, whose
// numbers are proper number texts (never NAN or INF), and stores the dialog's values.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_common.h"
#include "app/Unit1_headless.h"
#include "app/Unit1_testaccess.h"
#include "fuzz/fuzz_model.h"
#include "gaibu/JwwGaibu.h"
#include "util/MyFunc.h"
#include "util/platform.h"

namespace {

using Access = Unit1::TForm1TestAccess;

std::u16string Widen(std::string_view s) {
  return std::u16string(s.begin(), s.end());  // byte by byte: digits and signs are easy to reach
}

std::vector<std::u16string> Tokens(const std::u16string& line) {
  std::vector<std::u16string> out;
  size_t i = 0;
  while (i < line.size()) {
    const size_t j = std::min(line.find(u' ', i), line.size());
    out.push_back(line.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

// One line of the answer: what the reader does with it must show in the model.
void CheckCommand(const std::u16string& line) {
  std::string lower = Platform::Utf16ToUtf8(line);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  FUZZ_CHECK(lower.find("nan") == std::string::npos);
  FUZZ_CHECK(lower.find("inf") == std::string::npos);

  JwwGaibu::TJGdata fresh, g;
  JwwGaibu::TJGdataTestAccess(g).ParseTempLine(line);
  FUZZ_CHECK(fuzz::ModelImage(g) != fuzz::ModelImage(fresh));

  // A line segment: four numbers, each in the form the writer gives a number.
  const auto tok = Tokens(line);
  if (g.EntLineN == 1) {
    FUZZ_CHECK(tok.size() == 4);
    for (const auto& t : tok) FUZZ_CHECK(MyFunc::FloatToText(MyFunc::StrToFloatSafe(t)) == t);
  }
}

// The answer's lines, checked for the encoding and the CR LF after every line.
std::vector<std::u16string> AnswerLines(const std::string& bytes, bool utf8) {
  std::u16string text;
  if (utf8) {
    FUZZ_CHECK(bytes.starts_with("\xEF\xBB\xBF"));
    text = Platform::Utf8ToUtf16(std::string_view(bytes).substr(3));
  } else {
    FUZZ_CHECK(!bytes.starts_with("\xEF\xBB\xBF"));
    text = Platform::AnsiToUtf16(bytes);
  }
  FUZZ_CHECK(text.size() >= 2 && text.ends_with(u"\r\n"));
  std::vector<std::u16string> lines;
  size_t i = 0;
  while (i < text.size()) {
    const size_t j = text.find(u"\r\n", i);
    FUZZ_CHECK(j != std::u16string::npos);
    lines.push_back(text.substr(i, j - i));
    FUZZ_CHECK(lines.back().find_first_of(u"\r\n") == std::u16string::npos);
    i = j + 2;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  const uint8_t flags = in.Byte();
  const int col = static_cast<int16_t>(in.Pod<uint16_t>());
  const int ltp = static_cast<int16_t>(in.Pod<uint16_t>());
  const int16_t left = in.Pod<int16_t>(), top = in.Pod<int16_t>();
  const std::u16string wid = Widen(in.Piece(24));
  const std::u16string dst = Widen(in.Piece(32));
  const std::string_view settings = in.Piece(96);
  const std::string_view exchange = in.Rest();

  const auto dir = fuzz::ScratchDir();
  const auto tempFile = dir / "JWC_TEMP.TXT";
  const auto datFile = dir / "t572.dat";
  fuzz::WriteBytes(tempFile, exchange);
  std::error_code ec;
  std::filesystem::remove(datFile, ec);
  if (flags & 1) fuzz::WriteBytes(datFile, settings);

  Unit1::THeadlessView view;
  Unit1::TForm1 form(view, fuzz::U16Path(dir / "t572.exe"));
  form.FormShow();
  FUZZ_CHECK(form.JG != nullptr);
  FUZZ_CHECK(Access::DatFile(form) == fuzz::U16Path(datFile));

  // The user at work: list choices (possibly none), texts as typed, one of the radios.
  if (flags & 2) form.ComboBox1.SetItemIndex(col);
  if (flags & 4) form.ComboBox2.SetItemIndex(ltp);
  if (flags & 8) form.Edit1.Text = wid;
  if (flags & 16) form.Edit2.Text = dst;
  if (flags & 32) {
    form.RadioButton1.Checked = !form.RadioButton1.Checked;
    form.RadioButton2.Checked = !form.RadioButton1.Checked;
  }
  view.left = left;
  view.top = top;
  const bool cancel = flags & 64;
  if (cancel)
    form.Button2Click();
  else
    form.Button1Click();
  const bool confirmed = Access::OKflag(form);
  FUZZ_CHECK(!(cancel && confirmed));
  FUZZ_CHECK(view.closes == (cancel || confirmed ? 1 : 0));
  FUZZ_CHECK(view.messages.size() == (cancel || confirmed ? 0u : 1u));
  const bool utf8 = form.JG->MojiCode;
  const int entries = form.JG->EntN;
  const bool zusun = form.JG->Zusun;
  const int chosenCol = form.ComboBox1.ItemIndex, chosenLtp = form.ComboBox2.ItemIndex;
  const bool two = form.RadioButton2.Checked;

  form.FormClose();
  FUZZ_CHECK(form.JG == nullptr);

  std::string answer, dat;
  FUZZ_CHECK(fuzz::ReadBytes(tempFile, answer));
  const bool hasDat = fuzz::ReadBytes(datFile, dat);
  if (!confirmed) {
    // Nothing is written: the host finds its own file, the settings stay.
    FUZZ_CHECK(answer == exchange);
    FUZZ_CHECK(hasDat == bool(flags & 1));
    if (hasDat) FUZZ_CHECK(dat == settings);
    return 0;
  }

  const auto lines = AnswerLines(answer, utf8);
  int segments = 0;
  for (const auto& line : lines) {
    CheckCommand(line);
    segments += Tokens(line).size() == 4;
  }
  const int pairs = std::max(entries - 1, 0);
  FUZZ_CHECK(segments <= pairs * (two ? 2 : 1));

  // Read as the host reads it: the lines drawn are the segments sent.
  JwwGaibu::TJGdata back;
  FUZZ_CHECK(back.OpenTempFile(fuzz::U16Path(tempFile)));
  FUZZ_CHECK(back.EntLineN == segments);
  FUZZ_CHECK(back.Zusun == zusun);

  // The settings file holds what the dialog showed, as typed.
  FUZZ_CHECK(hasDat);
  const auto stored = AnswerLines(dat, true);
  FUZZ_CHECK(stored.size() == 7);
  FUZZ_CHECK(stored[0] == MyFunc::IntToText(left) && stored[1] == MyFunc::IntToText(top));
  FUZZ_CHECK(stored[2] == MyFunc::IntToText(chosenCol));
  FUZZ_CHECK(stored[3] == MyFunc::IntToText(chosenLtp));
  FUZZ_CHECK(stored[5] == (two ? u"1" : u"0"));
  return 0;
}
