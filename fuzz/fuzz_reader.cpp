// Fuzz target: the exchange-file reader on raw bytes, through every decoding path (UTF-8,
// UTF-16 LE and BE by byte-order mark, CP932 without one). Besides not crashing, the
// model must keep its invariants, and the same text stored in another encoding must give
// the same model.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_common.h"
#include "fuzz/fuzz_model.h"
#include "gaibu/JwwGaibu.h"
#include "util/platform.h"

namespace {

bool HasUnpairedSurrogate(const std::u16string& t) {
  for (size_t i = 0; i < t.size(); ++i) {
    const char16_t c = t[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF)
        ++i;
      else
        return true;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

std::string Utf16Bytes(const std::u16string& t, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : t) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto path = fuzz::ScratchDir() / "JWC_TEMP.TXT";
  fuzz::WriteBytes(path, bytes);

  JwwGaibu::TJGdata g;
  FUZZ_CHECK(g.OpenTempFile(fuzz::U16Path(path)));
  FUZZ_CHECK(g.MojiCode == bytes.starts_with("\xEF\xBB\xBF"));
  fuzz::CheckModelInvariants(g);

  // The same text in another encoding with a byte-order mark. The choice rotates with the
  // input so that each run reads the file only twice.
  Platform::TextEncoding enc{};
  const std::u16string text = Platform::DecodeText(bytes, enc);
  std::string other;
  switch (size % 3) {
    case 0:
      other = Utf16Bytes(text, false);
      break;
    case 1:
      other = Utf16Bytes(text, true);
      break;
    default:
      // UTF-8 cannot carry an unpaired surrogate; UTF-16 can.
      other = HasUnpairedSurrogate(text) ? Utf16Bytes(text, false)
                                         : "\xEF\xBB\xBF" + Platform::Utf16ToUtf8(text);
      break;
  }
  fuzz::WriteBytes(path, other);
  JwwGaibu::TJGdata h;
  FUZZ_CHECK(h.OpenTempFile(fuzz::U16Path(path)));
  FUZZ_CHECK(fuzz::ModelImage(g) == fuzz::ModelImage(h));
  return 0;
}
