// jwhost: lines, tokens and encodings of batch files and exchange files. jwhost works on
// their text as UTF-8; keywords are ASCII, and no byte of a UTF-8 sequence is a blank, a
// quote or an equals sign, so the host's own splitting applies unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jwhost {

inline constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Lines as the host splits them: at CR LF, a lone CR or a lone LF.
std::vector<std::string_view> Lines(std::string_view text);

// Tokens as the exchange-file reader splits them: blanks and tabs separate, and from the
// first double quote or equals sign on, the rest of the line is one token.
std::vector<std::string_view> Tokens(std::string_view line);

std::string Lower(std::string_view s);
bool StartsWith(std::string_view s, std::string_view p);
bool StartsWithNoCase(std::string_view s, std::string_view p);
std::string_view TrimLeft(std::string_view s);

// Whether bytes are valid Shift-JIS, or UTF-8 holding at least one multibyte character.
bool ValidShiftJis(std::string_view s);
bool LooksLikeUtf8(std::string_view s);

// Exchange or batch-file bytes as UTF-8 (a UTF-8 mark dropped), and back; the host's
// Shift-JIS is CP932 whatever the system's code page.
std::string ToUtf8(std::string_view bytes, bool utf8);
std::string FromUtf8(std::string_view text, bool utf8);

// A number as the writer formats it.
std::string NumberText(double v);

}  // namespace jwhost
