/*
 * Checks the platform layer's public functions: conversion between UTF-16 and UTF-8 or CP932, the
 * choice of encoding by byte order mark, block-wise reading, scratch files and the atomic
 * replacement of text files. The conversion tests run tables of named cases and compare hex dumps,
 * so that a failure shows the exact units. The file tests share a fixture that makes a folder with
 * a name of its own for each test and removes it afterwards. Failures of the system are produced
 * by scoped fault objects, which act until they go out of scope or their count is used up. Those
 * faults, the block size, TMPDIR and the umask are settings of the whole process, so each test
 * confines its change to a scope or puts the old value back.
 */
#include "util/platform.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "util/platform_testing.h"

namespace {

namespace fs = std::filesystem;
using Platform::TextEncoding;
using Platform::Testing::ScopedWriteFault;
using Platform::Testing::WriteFault;

std::u16string U16(std::initializer_list<char16_t> units) {
  return std::u16string(units);
}

// Two digits and a blank for each byte, so "\x89\x7E" gives "89 7E ". The loop variable is
// unsigned: as a signed char 0x89 would be negative, and c >> 4 would index before the digits.
std::string Hex(std::string_view s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
    out += ' ';
  }
  return out;
}

std::string Hex16(std::u16string_view s) {
  std::string out;
  // A char16_t is at most FFFF, so four digits, the blank and the closing NUL take 6 of the 8
  // characters.
  char buf[8];
  for (char16_t c : s) {
    snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

// ---- UTF-8 --------------------------------------------------------------------------

struct Utf8Case {
  const char* name;
  // A string made from a plain literal ends at its first NUL, so cases with a NUL inside pass the
  // length as well.
  std::string bytes;
  std::u16string text;
};

// One replacement character stands for the longest run of bytes that could still begin a valid
// sequence. E5 86 is such a run and gives one, but 80 can never follow E0, so E0 80 AF falls apart
// into three. In F0 9F 98 E5 86 86 the first three bytes give one, and decoding starts afresh at
// E5, so the character after it is not lost.
TEST(PlatformUtf8, DecodesValidAndReplacesEachMaximalInvalidPrefix) {
  const std::u16string R = U16({0xFFFD});
  const std::vector<Utf8Case> cases = {
      {"empty", "", u""},
      {"ascii", "hq 1 2", u"hq 1 2"},
      {"NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"two-byte", "\xC3\xA9", u"\u00E9"},
      {"three-byte 円弧", "\xE5\x86\x86\xE5\xBC\xA7", u"円弧"},
      {"four-byte -> pair", "\xF0\x9F\x98\x80", U16({0xD83D, 0xDE00})},
      {"highest scalar", "\xF4\x8F\xBF\xBF", U16({0xDBFF, 0xDFFF})},
      {"U+FFFF", "\xEF\xBF\xBF", U16({0xFFFF})},
      {"ascii chunk then non-ascii", "abcdefghij\xC3\xA9klmnopqrs", u"abcdefghij\u00E9klmnopqrs"},
      {"overlong slash C0 AF", "\xC0\xAF", R + R},
      {"overlong E0 80 AF", "\xE0\x80\xAF", R + R + R},
      {"overlong F0 80 80 AF", "\xF0\x80\x80\xAF", R + R + R + R},
      {"encoded surrogate ED A0 80", "\xED\xA0\x80", R + R + R},
      {"encoded pair as two CESU-8 triples", "\xED\xA0\xBD\xED\xB8\x80", R + R + R + R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"F5 and FF never valid", "\xF5\xFF", R + R},
      {"stray continuation", "a\x80z", u"a" + R + u"z"},
      {"truncated at end", "\xE5\x86", R},
      {"truncated before ascii",
       "\xE5\x86"
       "A",
       R + u"A"},
      {"truncated four-byte before lead", "\xF0\x9F\x98\xE5\x86\x86", R + u"円"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex16(Platform::Utf8ToUtf16(c.bytes)), Hex16(c.text)) << c.name;
  }
}

struct Utf16Case {
  const char* name;
  std::u16string text;
  std::string bytes;
};

// Each surrogate without its partner becomes one U+FFFD, which is EF BF BD in UTF-8. In D800 D800
// DC00 the first unit is replaced alone and the second still pairs with DC00 to give U+10000, so a
// decoder that skipped two units after the error would fail here.
TEST(PlatformUtf8, EncodesAndReplacesUnpairedSurrogates) {
  const std::string R = "\xEF\xBF\xBD";
  const std::vector<Utf16Case> cases = {
      {"empty", u"", ""},
      {"ascii", u"hq", "hq"},
      {"two/three-byte", u"\u00E9円", "\xC3\xA9\xE5\x86\x86"},
      {"pair -> four bytes", U16({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
      {"lone high", U16({u'a', 0xD800, u'b'}), "a" + R + "b"},
      {"lone high at end", U16({u'a', 0xDBFF}), "a" + R},
      {"lone low", U16({0xDC00}), R},
      {"reversed pair", U16({0xDC00, 0xD800}), R + R},
      {"high high low", U16({0xD800, 0xD800, 0xDC00}), R + "\xF0\x90\x80\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Platform::Utf16ToUtf8(c.text)), Hex(c.bytes)) << c.name;
  }
}

TEST(PlatformUtf8, EveryScalarValueRoundTrips) {
  std::u16string all;
  for (char32_t cp = 1; cp <= 0x10FFFF; ++cp) {
    // Surrogates are not scalar values and would come back as U+FFFD, so they are left out of the
    // round trip.
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp < 0x10000) {
      all.push_back(static_cast<char16_t>(cp));
    } else {
      // Splits the 20 bits above 0x10000 into two halves of ten. For U+1F600 the rest is F600: its
      // upper bits 3D give D83D, its lower bits 200 give DE00.
      all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
  }
  const std::string utf8 = Platform::Utf16ToUtf8(all);
  // 128 one-byte, 1920 two-byte, 61440 three-byte, 1048576 four-byte scalars (minus NUL).
  EXPECT_EQ(utf8.size(), 127u + 1920u * 2 + 61440u * 3 + 1048576u * 4);
  // Compared inside EXPECT_TRUE, so a failure reports only false and does not print two strings of
  // over two million units.
  EXPECT_TRUE(Platform::Utf8ToUtf16(utf8) == all);
}

// True when every high surrogate is followed directly by a low one and no low one stands alone;
// empty text passes.
bool WellFormedUtf16(std::u16string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    // A low surrogate met here has no high one before it, because the low half of a good pair is
    // stepped over below.
    if (s[i] >= 0xDC00 && s[i] <= 0xDFFF) return false;
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

// Random bytes, mostly from the ranges where multi-byte sequences live: every decoder
// yields at most one code unit per byte, never an unpaired surrogate, and its output
// survives a round trip through the matching encoder.
TEST(PlatformDecoders, ArbitraryBytesDecodeToWellFormedText) {
  // The seed is fixed and mt19937 is defined exactly by the standard, so every run tries the same
  // byte strings and a failure can be repeated.
  std::mt19937 rng(572);
  const unsigned char pool[] = {0x00, 0x0A, 0x20, 0x41, 0x5C, 0x7F, 0x80, 0x81,
                                0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xED,
                                0xEF, 0xF0, 0xF4, 0xF5, 0xFC, 0xFD, 0xFE, 0xFF};
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 23, so empty input is tried too, and sequences are often cut off at
    // the end.
    std::string bytes(rng() % 24, '\0');
    // About two bytes in three come from the pool of lead, trail and limit values, the rest from
    // the full range.
    for (char& b : bytes)
      b = static_cast<char>(rng() % 3 ? pool[rng() % sizeof pool] : rng() % 256);
    SCOPED_TRACE(Hex(bytes));
    const std::u16string u8 = Platform::Utf8ToUtf16(bytes);
    EXPECT_LE(u8.size(), bytes.size());
    EXPECT_TRUE(WellFormedUtf16(u8));
    // The round trip starts from the decoded text, not from the bytes: invalid bytes have become
    // U+FFFD by now, which encodes and decodes as itself.
    EXPECT_EQ(Platform::Utf8ToUtf16(Platform::Utf16ToUtf8(u8)), u8);
    const std::u16string ansi = Platform::AnsiToUtf16(bytes);
    EXPECT_LE(ansi.size(), bytes.size());
    EXPECT_TRUE(WellFormedUtf16(ansi));
    const std::string back = Platform::Utf16ToAnsi(ansi);
    // Holds because a character decoded from one byte needs at most one again and one from a pair
    // at most two, while U+FFFD is written as a single question mark.
    EXPECT_LE(back.size(), bytes.size());
    TextEncoding enc;
    // Only the length is checked here. When the bytes happen to start with a UTF-16 mark, unpaired
    // surrogates are kept, so the text need not be well formed.
    const std::u16string any = Platform::DecodeText(bytes, enc);
    EXPECT_LE(any.size(), bytes.size());
  }
}

// ---- ANSI (CP932) -------------------------------------------------------------------

struct AnsiDecodeCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

// How many bytes one U+FFFD stands for depends on the second byte. In 81 20 the blank cannot be a
// trail byte, so only 81 is replaced and the blank survives; 85 40 has the form of a pair but no
// character, so both bytes are used up and the "a" after them is read normally.
TEST(PlatformAnsi, DecodesCp932AndReplacesInvalidBytes) {
  const std::u16string R = U16({0xFFFD});
  const std::vector<AnsiDecodeCase> cases = {
      {"ascii", "ci 1 2 3", u"ci 1 2 3"},
      {"円弧", "\x89\x7E\x8C\xCA", u"円弧"},
      {"hiragana", "\x82\xA0", u"あ"},
      {"trail byte 5C (ソ)", "\x83\x5C", u"ソ"},
      {"half-width katakana", "\xB1\xB2\xDF", u"ｱｲﾟ"},
      {"backslash and tilde stay ASCII", "\\~", u"\\~"},
      {"Microsoft wave dash", "\x81\x60", U16({0xFF5E})},
      {"NEC special", "\x87\x40", u"①"},
      {"NEC-selected IBM extension", "\xED\x40", U16({0x7E8A})},
      {"IBM extension", "\xFA\x40", U16({0x2170})},
      {"user-defined area", "\xF0\x40", U16({0xE000})},
      {"ascii run before kanji", "cn$<\x82\x6C\x82\x72 gothic>", u"cn$<ＭＳ gothic>"},
      {"lone 80",
       "a\x80"
       "b",
       u"a" + R + u"b"},
      {"lone A0", "\xA0", R},
      {"FD FE FF", "\xFD\xFE\xFF", R + R + R},
      {"lead byte at end", "a\x81", u"a" + R},
      {"lead then blank", "\x81 x", R + u" x"},
      {"well-formed but unmapped pair",
       "\x85\x40"
       "a",
       R + u"a"},
      {"NUL kept", std::string("\x82\xA0\0b", 4), std::u16string(u"あ\0b", 3)},
  };
  // CP932 by name, and as the system's code page, which it is here.
  for (const auto& c : cases) {
    EXPECT_EQ(Hex16(Platform::Cp932ToUtf16(c.bytes)), Hex16(c.text)) << c.name;
    EXPECT_EQ(Hex16(Platform::AnsiToUtf16(c.bytes)), Hex16(c.text)) << c.name;
  }
}

struct AnsiEncodeCase {
  const char* name;
  std::u16string text;
  std::string bytes;
};

// Each character that has no exact place becomes one question mark, and nothing similar is put in
// its stead. A surrogate pair counts as one character and gives one mark, and a lone surrogate
// gives one as well. U+7E8A can be decoded from ED 40 but is written as FA 5C, so bytes need not
// survive a round trip even where characters do.
TEST(PlatformAnsi, EncodesCp932AndWritesQuestionMarkForWhatItCannotHold) {
  const std::vector<AnsiEncodeCase> cases = {
      {"ascii", u"hq", "hq"},
      {"円弧", u"円弧", "\x89\x7E\x8C\xCA"},
      {"half-width katakana", u"ｱｲ", "\xB1\xB2"},
      {"fullwidth tilde", U16({0xFF5E}), "\x81\x60"},
      {"NEC special", u"①", "\x87\x40"},
      {"IBM kanji prefers FA/FB/FC row", U16({0x7E8A}), "\xFA\x5C"},
      {"font name", u"<ＭＳ ゴシック>", "<\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E>"},
      {"e acute", u"caf\u00E9", "caf?"},
      {"yen sign is no backslash", U16({0x00A5}), "?"},
      {"wave dash U+301C has no exact place", U16({0x301C}), "?"},
      {"minus sign U+2212 has no exact place", U16({0x2212}), "?"},
      {"surrogate pair is one character", U16({u'a', 0xD83D, 0xDE00, u'b'}), "a?b"},
      {"lone surrogate", U16({0xD800, 0x5186}), "?\x89\x7E"},
      {"mixed run", u"a円\u00E9弧b",
       "a\x89\x7E?\x8C\xCA"
       "b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Platform::Utf16ToCp932(c.text)), Hex(c.bytes)) << c.name;
    EXPECT_EQ(Hex(Platform::Utf16ToAnsi(c.text)), Hex(c.bytes)) << c.name;
  }
}

// Every character the code page decodes encodes to bytes that decode to it again.
TEST(PlatformAnsi, EveryDoubleByteCharacterRoundTrips) {
  int valid = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    // The values A0 to DF do not start a pair: A1 to DF are half-width katakana of one byte each,
    // and A0 is invalid.
    if (lead >= 0xA0 && lead <= 0xDF) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      // 7F lies inside the range of trail bytes but is not one of them.
      if (trail == 0x7F) continue;
      const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      const std::u16string text = Platform::AnsiToUtf16(bytes);
      // An unmapped pair must give one unit as well, a single U+FFFD, so the size is 1 for every
      // pair of the two loops.
      ASSERT_EQ(text.size(), 1u) << Hex(bytes);
      // Unmapped pairs are passed over: U+FFFD would be written as a question mark and could not
      // come back.
      if (text[0] == 0xFFFD) continue;
      ++valid;
      // Characters are compared, not bytes, because some have two places: ED 40 decodes to U+7E8A,
      // which encodes to FA 5C and decodes to U+7E8A again.
      EXPECT_EQ(Hex16(Platform::AnsiToUtf16(Platform::Utf16ToAnsi(text))), Hex16(text))
          << Hex(bytes);
    }
  }
  EXPECT_GT(valid, 7000);  // JIS X 0208 plus the NEC and IBM rows plus user area
}

// ---- Decoding and encoding whole files ---------------------------------------------

struct DecodeCase {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
  std::u16string text;
};

// Without a mark the bytes are read as ANSI whatever they look like, and empty input counts as
// ANSI too. In UTF-16 an odd last byte becomes one U+FFFD, while an unpaired surrogate passes
// through unchanged, unlike an encoded surrogate in UTF-8, which is replaced.
TEST(PlatformDecodeText, ByteOrderMarkDecidesAndIsDropped) {
  const std::u16string R = U16({0xFFFD});
  const std::vector<DecodeCase> cases = {
      {"empty", "", TextEncoding::Ansi, u""},
      {"utf-8 mark",
       "\xEF\xBB\xBF"
       "a\xE5\x86\x86",
       TextEncoding::Utf8Bom, u"a円"},
      {"utf-8 mark only", "\xEF\xBB\xBF", TextEncoding::Utf8Bom, u""},
      {"utf-16 LE",
       std::string("\xFF\xFE"
                   "a\0\x86\x51",
                   6),
       TextEncoding::Utf16LE, u"a円"},
      {"utf-16 BE", std::string("\xFE\xFF\0a\x51\x86", 6), TextEncoding::Utf16BE, u"a円"},
      {"utf-16 LE odd length",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       TextEncoding::Utf16LE, u"a" + R},
      {"utf-16 BE odd length", std::string("\xFE\xFF\0a\0", 5), TextEncoding::Utf16BE, u"a" + R},
      {"utf-16 unpaired surrogate kept",
       std::string("\xFF\xFE\x00\xD8"
                   "a\0",
                   6),
       TextEncoding::Utf16LE, U16({0xD800, u'a'})},
      {"no mark: ANSI even when it looks like UTF-8", "\x82\xA0", TextEncoding::Ansi, u"あ"},
      {"no line splitting, NUL kept",
       std::string("\xEF\xBB\xBF"
                   "a\r\nb\0c\rd\n",
                   12),
       TextEncoding::Utf8Bom, std::u16string(u"a\r\nb\0c\rd\n", 9)},
  };
  for (const auto& c : cases) {
    // Starts from a value other than the expected one, so a decoder that forgot to set the
    // encoding would fail.
    TextEncoding enc = TextEncoding::Utf16BE;
    if (c.encoding == TextEncoding::Utf16BE) enc = TextEncoding::Ansi;
    EXPECT_EQ(Hex16(Platform::DecodeText(c.bytes, enc)), Hex16(c.text)) << c.name;
    EXPECT_EQ(enc, c.encoding) << c.name;
  }
}

// ---- Decoding in blocks ------------------------------------------------------------

// The blocks a text is handed over in, with small blocks set for the test.
std::vector<std::u16string> Blocks(std::string_view bytes, size_t blockBytes, TextEncoding& enc) {
  // The small block size holds until this function returns; the caller gets the previous setting
  // back.
  Platform::Testing::ScopedTextBlockBytes small(blockBytes);
  std::vector<std::u16string> blocks;
  Platform::DecodeTextBlocks(bytes, enc, [&](std::u16string_view b) {
    // Copies the view into a string of its own, so that the blocks can be looked at after decoding
    // has ended.
    blocks.emplace_back(b);
    return true;
  });
  return blocks;
}

// Every block size from one byte to the whole text puts a boundary after every byte of
// each case: inside a Shift-JIS pair, inside a UTF-8 sequence or mark, between CR and LF.
TEST(PlatformDecodeTextBlocks, AnyBlockSizeGivesTheWholeTextInWholeLines) {
  using namespace std::string_literals;
  // The unpleasant cases are those where one byte does not tell what it is. 5C is the second half
  // of a Shift-JIS pair or a backslash, 0A after a lead byte is still a line break, and in UTF-16
  // BE the zero before 0D belongs to the same unit.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"Shift-JIS pairs", "a\x82\xA0\x89\x7E\r\n\x82\xA0\n"},
      {"Shift-JIS pair with 0x5C second byte", "\x95\x5C\\\x95\x5C\r\n\x83\x5C\x5C\n"},
      {"Shift-JIS half-width katakana", "\xB1\xB2\xDF\r\nx"},
      {"Shift-JIS lead byte before a line break", "\x81\r\n\x81\nA\x81"},
      {"Shift-JIS unmapped and invalid bytes", "\x80\xA0\xFD\xFE\xFF\x85\x40\xEF\xFC\n\x81"},
      {"UTF-8 sequences of every length",
       "\xEF\xBB\xBF"
       "a\xC3\xA9\n\xE5\x86\x86\r\n\xF0\x9F\x98\x80x\r"},
      {"UTF-8 invalid and cut sequences",
       "\xEF\xBB\xBF"
       "\xE5\x86\n\x80\x80\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xF0\x9F\x98"},
      {"UTF-8 mark only", "\xEF\xBB\xBF"},
      {"CR and LF in every combination", "a\r\nb\rc\n\r\n\n\r\r\nd\r"},
      {"a line longer than many blocks", std::string(40, 'x') + "\r\n" + std::string(30, 'y')},
      {"NUL kept", "a\0b\r\n\0"s},
      {"UTF-16 LE",
       "\xFF\xFE"
       "a\0\r\0\n\0\x3D\xD8\x00\xDE\r\0b\0"s},
      {"UTF-16 BE, odd length", "\xFE\xFF\0a\0\r\0\n\x51\x86\0\r\0"s},
  };
  // A file is read in pieces of a few blocks, each released once decoded: the same
  // boundaries then fall between pieces too.
  char dirTemplate[] = "/tmp/t572-blocks-XXXXXX";
  ASSERT_NE(mkdtemp(dirTemplate), nullptr);
  const fs::path file = fs::path(dirTemplate) / "blocks.txt";
  for (const auto& [name, bytes] : cases) {
    TextEncoding wholeEnc = TextEncoding::Ansi;
    // Decoding the text in one go gives the reference for both the encoding and the text of every
    // block size below.
    const std::u16string whole = Platform::DecodeText(bytes, wholeEnc);
    {
      // The inner scope closes the stream, so all bytes have reached the file before it is read.
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Going one past the length gives a block larger than the text, and gives the empty text one
    // round, with blocks of 1.
    for (size_t block = 1; block <= bytes.size() + 1; ++block) {
      for (const bool fromFile : {false, true}) {
        const std::string what = std::string(name) + ", blocks of " + std::to_string(block) +
                                 (fromFile ? ", from a file" : "");
        // Again a value that differs from the right one, so that an encoding left unset shows.
        TextEncoding enc =
            wholeEnc == TextEncoding::Ansi ? TextEncoding::Utf16BE : TextEncoding::Ansi;
        std::vector<std::u16string> blocks;
        if (fromFile) {
          Platform::Testing::ScopedTextBlockBytes small(block);
          ASSERT_TRUE(Platform::ReadTextFileBlocks(
              file.u16string(),
              [&](std::u16string_view b) {
                blocks.emplace_back(b);
                return true;
              },
              enc))
              << what;
        } else {
          blocks = Blocks(bytes, block, enc);
        }
        EXPECT_EQ(enc, wholeEnc) << what;
        std::u16string joined;
        for (size_t k = 0; k < blocks.size(); ++k) {
          const std::u16string& b = blocks[k];
          // No block may be empty, so for an empty text or a mark alone the callback must not be
          // called at all.
          ASSERT_FALSE(b.empty()) << what;
          joined += b;
          // The last block ends where the text ends, with or without a line break, so the rule
          // below does not apply to it.
          if (k + 1 == blocks.size()) continue;
          // Every block but the last ends a line, and never between CR and LF.
          EXPECT_TRUE(b.back() == u'\n' || (b.back() == u'\r' && blocks[k + 1][0] != u'\n'))
              << what << ", block " << k;
        }
        EXPECT_EQ(Hex16(joined), Hex16(whole)) << what;
      }
    }
  }
  std::error_code ec;
  fs::remove_all(dirTemplate, ec);
}

// The first half uses the normal block size on about three million bytes; the second sets a small
// one and has the callback refuse further blocks.
TEST(PlatformDecodeTextBlocks, LargeTextComesInBlocksAndStopsWhenAsked) {
  std::string bytes;
  // The longest line here is 15 characters with its CR and LF, so the 32 allowed below on top of a
  // block leave room for the rest of a line.
  for (int i = 0; bytes.size() < 3'000'000; ++i) bytes += "ci " + std::to_string(i) + " 1 2\r\n";
  TextEncoding enc;
  size_t blocks = 0, largest = 0;
  std::u16string joined;
  Platform::DecodeTextBlocks(bytes, enc, [&](std::u16string_view b) {
    ++blocks;
    largest = std::max(largest, b.size());
    joined += b;
    return true;
  });
  EXPECT_EQ(joined, Platform::DecodeText(bytes, enc));
  // About a megabyte each, and a line more at most: never the whole text at once.
  EXPECT_GE(blocks, 3u);
  EXPECT_LE(largest, (size_t{1} << 20) + 32);

  std::vector<std::u16string> taken;
  Platform::Testing::ScopedTextBlockBytes small(100);
  Platform::DecodeTextBlocks(bytes, enc, [&](std::u16string_view b) {
    taken.emplace_back(b);
    // True after the first block and false after the second, so a decoder that ignored the answer
    // would go on past two.
    return taken.size() < 2;
  });
  EXPECT_EQ(taken.size(), 2u);
}

struct EncodeCase {
  const char* name;
  std::vector<std::u16string> lines;
  // Kept apart from the number of lines because the callers' count may disagree with it: 2 of 3
  // lines writes two, 5 of 1 is cut down to 1, and -1 writes none.
  int count;
  bool utf8Bom;
  std::string bytes;
};

// The UTF-8 mark is written even when there are no lines, so an empty UTF-8 file is still
// recognised when read back; an empty ANSI file has no bytes at all.
TEST(PlatformEncodeLines, EachLineEndsWithCrLf) {
  const std::vector<EncodeCase> cases = {
      {"nothing, ANSI", {}, 0, false, ""},
      {"nothing, UTF-8 has the mark", {}, 0, true, "\xEF\xBB\xBF"},
      {"one line", {u"hq"}, 1, false, "hq\r\n"},
      {"count below size", {u"a", u"b", u"c"}, 2, false, "a\r\nb\r\n"},
      {"count above size is clamped", {u"a"}, 5, false, "a\r\n"},
      {"negative count", {u"a"}, -1, true, "\xEF\xBB\xBF"},
      {"empty line kept", {u"", u"x"}, 2, false, "\r\nx\r\n"},
      {"Japanese, UTF-8", {u"円弧"}, 1, true, "\xEF\xBB\xBF\xE5\x86\x86\xE5\xBC\xA7\r\n"},
      {"Japanese, ANSI", {u"円弧"}, 1, false, "\x89\x7E\x8C\xCA\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(Platform::EncodeLines(c.lines, c.count, c.utf8Bom)), Hex(c.bytes)) << c.name;
  }
}

// ---- Files --------------------------------------------------------------------------

class PlatformFiles : public ::testing::Test {
 protected:
  // A fatal failure here keeps the body of the test from running, so tests may rely on dir_ being
  // there.
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "t572-platform-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs the string's own
    // buffer and the name is taken from tmpl afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // Entries cannot be removed from a folder without write permission, so the owner's rights are
    // added first. This covers the test folder alone: a test that restricts a folder below it must
    // restore it itself. Errors go to ec and do not throw.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  std::u16string Path(const fs::path& p) const { return (dir_ / p).u16string(); }

  // Creates the file or replaces all of its content. Binary mode keeps CR, LF and NUL as given.
  void Put(const fs::path& p, std::string_view bytes) const {
    std::ofstream f(dir_ / p, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // A missing file also reads as an empty string, so tests that care about absence ask fs::exists.
  std::string Get(const fs::path& p) const {
    std::ifstream f(dir_ / p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  // Sorted, because a directory iterator gives names in no fixed order. Hidden names are listed as
  // well, so a temporary file left behind shows up whatever it is called.
  std::vector<std::string> Entries(const fs::path& sub = {}) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / sub)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(PlatformFiles, ReadsWholeFileWithItsEncoding) {
  std::string big(5000000, 'x');  // large enough for the big-page hint
  big[2500000] = '\0';            // the reader, not this layer, stops at NUL
  // Two bytes that form one character, so 5,000,002 bytes must give 5,000,001 units.
  big += "\x89\x7E";
  Put("ansi.txt", big);
  Put(u8"円弧.txt",
      "\xEF\xBB\xBF"
      "hq\r\n");

  std::u16string text;
  TextEncoding enc = TextEncoding::Utf8Bom;
  ASSERT_TRUE(Platform::ReadTextFile(Path("ansi.txt"), text, enc));
  EXPECT_EQ(enc, TextEncoding::Ansi);
  ASSERT_EQ(text.size(), 5000001u);
  EXPECT_EQ(text[2500000], u'\0');
  EXPECT_EQ(text.back(), u'円');

  // The same string is used again: the read must replace the five million units from before, not
  // append to them.
  ASSERT_TRUE(Platform::ReadTextFile(Path(u8"円弧.txt"), text, enc));
  EXPECT_EQ(enc, TextEncoding::Utf8Bom);
  EXPECT_EQ(text, u"hq\r\n");
}

TEST_F(PlatformFiles, ReadsInBlocksWithAFaultAnywhere) {
  std::string bytes = "\xEF\xBB\xBF";
  for (int i = 0; i < 40; ++i) bytes += "lgn\xE5\xA3\x81 " + std::to_string(i) + "\r\n";
  Put("blocks.txt", bytes);
  TextEncoding wholeEnc;
  const std::u16string whole = Platform::DecodeText(bytes, wholeEnc);
  Platform::Testing::ScopedTextBlockBytes small(64);
  // Rounds up: the 433 bytes built above make 7 pieces of 64. Faults after 0 to 7 good reads must
  // therefore fail, the last of them hitting the read that finds the end, and a fault set after 8
  // is never reached.
  const size_t pieces = (bytes.size() + 63) / 64;
  for (size_t after = 0; after <= pieces + 1; ++after) {
    // Reading stops at the end of the file (a read that gets nothing), one piece after the
    // last one with bytes.
    const bool fails = after <= pieces;
    Platform::Testing::ScopedReadFault fault(static_cast<int>(after));
    std::u16string joined;
    int calls = 0;
    TextEncoding enc = TextEncoding::Ansi;
    const bool ok = Platform::ReadTextFileBlocks(
        Path("blocks.txt"),
        [&](std::u16string_view b) {
          ++calls;
          joined += b;
          return true;
        },
        enc);
    EXPECT_EQ(ok, !fails) << after;
    if (fails) {
      // The callback can count on this: reading has succeeded to the end of the file before the
      // first block arrives, so a failure leaves nothing half done to take back.
      EXPECT_EQ(calls, 0) << "nothing is handed over from a file that could not be read";
    } else {
      EXPECT_GT(calls, 1) << after;
      EXPECT_EQ(enc, wholeEnc);
      EXPECT_EQ(joined, whole) << after;
    }
  }
  std::u16string text;
  TextEncoding enc;
  {
    Platform::Testing::ScopedReadFault fault(2);
    EXPECT_FALSE(Platform::ReadTextFile(Path("blocks.txt"), text, enc));
  }
  // The fault went out of scope with the block above, so the same file now reads in full.
  ASSERT_TRUE(Platform::ReadTextFile(Path("blocks.txt"), text, enc));
  EXPECT_EQ(text, whole);
}

// What is set aside reads back from anywhere, and the file is nobody else's: it has no
// name in the temporary folder, even while open.
TEST_F(PlatformFiles, ScratchFileReadsBackWhatWasAppendedAndLeavesNoName) {
  const char* before = getenv("TMPDIR");
  // Copied, because the pointer from getenv may no longer hold the old value once setenv has run.
  // After that, before only tells whether the variable was set at all.
  const std::string saved = before ? before : "";
  // Sends temporary files to the test folder, where Entries would see any name they had.
  setenv("TMPDIR", dir_.c_str(), 1);
  {
    // Two are open at once to show that their contents and offsets do not mix.
    Platform::ScratchFile a, b;
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(b.ok());
    std::string bytes;
    std::mt19937 rnd(7);
    for (int i = 0; i < 300000; ++i) bytes += static_cast<char>(rnd());
    // Set to 1, a wrong answer, so the expected offsets of 0 prove that Append wrote them.
    std::uint64_t at1 = 1, at2 = 1, atB = 1;
    ASSERT_TRUE(a.Append(bytes.data(), 1000, at1));
    ASSERT_TRUE(a.Append(bytes.data() + 1000, bytes.size() - 1000, at2));
    ASSERT_TRUE(b.Append("other", 5, atB));
    EXPECT_EQ(at1, 0u);
    EXPECT_EQ(at2, 1000u);
    EXPECT_EQ(atB, 0u);
    std::string got(bytes.size(), '\0');
    // One read runs across the border between the two appends at 1000, so they must lie directly
    // behind each other.
    ASSERT_TRUE(a.Read(0, got.data(), got.size()));
    EXPECT_EQ(got, bytes);
    std::string part(7, '\0');
    ASSERT_TRUE(a.Read(123456, part.data(), part.size()));
    EXPECT_EQ(part, bytes.substr(123456, 7));
    ASSERT_TRUE(b.Read(0, part.data(), 5));
    EXPECT_EQ(part.substr(0, 5), "other");
    // Past what was appended: refused, not read as zeros.
    EXPECT_FALSE(a.Read(bytes.size() - 3, part.data(), 4));
    // Five bytes fill offsets 0 to 4, so offset 5 is already past the end and even a single byte
    // is refused.
    EXPECT_FALSE(b.Read(5, part.data(), 1));
    // Checked while both are still open, since a file that is removed only on closing would have a
    // name at this point.
    EXPECT_EQ(Entries(), std::vector<std::string>{}) << "a scratch file has a name";
  }
  if (before)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST_F(PlatformFiles, ScratchFileFaultsAreReportedNotHidden) {
  using Platform::Testing::ScopedWriteFault;
  using Platform::Testing::WriteFault;
  std::uint64_t at = 0;
  char c = 'x';
  {
    ScopedWriteFault fault(WriteFault::ScratchOpenFails, 1);
    // A scratch file that could not be opened still exists as an object: ok() is false, and
    // appending and reading return false.
    Platform::ScratchFile none;
    EXPECT_FALSE(none.ok());
    EXPECT_FALSE(none.Append("a", 1, at));
    EXPECT_FALSE(none.Read(0, &c, 1));
  }
  Platform::ScratchFile f;
  ASSERT_TRUE(f.ok());
  ASSERT_TRUE(f.Append("ab", 2, at));
  {
    ScopedWriteFault fault(WriteFault::ScratchWriteFails, 1);
    EXPECT_FALSE(f.Append("cd", 2, at));
  }
  // A failed append takes no room: the next one follows what was appended before.
  ASSERT_TRUE(f.Append("ef", 2, at));
  // The failed append would have stood at 2, and the next one gets that same place, not 4.
  EXPECT_EQ(at, 2u);
  {
    ScopedWriteFault fault(WriteFault::ScratchReadFails, 1);
    EXPECT_FALSE(f.Read(0, &c, 1));
  }
  std::string got(4, '\0');
  ASSERT_TRUE(f.Read(0, got.data(), 4));
  EXPECT_EQ(got, "abef");
}

TEST_F(PlatformFiles, ReadFailsOnMissingFileFolderAndEmptyPath) {
  fs::create_directory(dir_ / "sub");
  std::u16string text = u"keep";
  TextEncoding enc = TextEncoding::Utf8Bom;
  // A folder can exist under the name and still not be readable as a file, and the empty path
  // names nothing; both must fail like a missing file.
  for (const std::u16string& p : {Path("missing.txt"), Path("sub"), std::u16string()}) {
    EXPECT_FALSE(Platform::ReadTextFile(p, text, enc));
  }
}

TEST_F(PlatformFiles, ReadFailsOnUnreadableFile) {
  Put("secret.txt", "x");
  fs::permissions(dir_ / "secret.txt", fs::perms::none);
  // Tries the file directly, because a privileged user such as root can open it in spite of its
  // permissions, and then there is no failure to test.
  std::ifstream probe(dir_ / "secret.txt");
  if (probe.is_open()) GTEST_SKIP() << "running with privileges that ignore file permissions";
  std::u16string text;
  TextEncoding enc;
  EXPECT_FALSE(Platform::ReadTextFile(Path("secret.txt"), text, enc));
}

// The two functions treat links differently: FileExists follows them, so a dangling link counts as
// missing, while RemoveFile acts on the link itself.
TEST_F(PlatformFiles, ExistsAndDelete) {
  Put("file.txt", "x");
  fs::create_directory(dir_ / "folder");
  fs::create_symlink(dir_ / "file.txt", dir_ / "link");
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");

  EXPECT_FALSE(Platform::FileExists(u""));
  EXPECT_FALSE(Platform::FileExists(Path("missing")));
  EXPECT_TRUE(Platform::FileExists(Path("file.txt")));
  EXPECT_FALSE(Platform::FileExists(Path("folder")));
  EXPECT_TRUE(Platform::FileExists(Path("link")));
  EXPECT_FALSE(Platform::FileExists(Path("dangling")));

  EXPECT_FALSE(Platform::RemoveFile(u""));
  EXPECT_FALSE(Platform::RemoveFile(Path("missing")));
  EXPECT_FALSE(Platform::RemoveFile(Path("folder")));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  // Deleting a link removes the link, never what it points to.
  EXPECT_TRUE(Platform::RemoveFile(Path("link")));
  EXPECT_TRUE(fs::exists(dir_ / "file.txt"));
  EXPECT_TRUE(Platform::RemoveFile(Path("file.txt")));
  EXPECT_FALSE(fs::exists(dir_ / "file.txt"));
  // Removing a name that is already gone is a failure, not a success.
  EXPECT_FALSE(Platform::RemoveFile(Path("file.txt")));
}

TEST_F(PlatformFiles, WriteReplacesTargetAndLeavesNoTemporaryFile) {
  // If the file were overwritten in place without being shortened, the old letters would show
  // behind the new lines.
  Put("JWC_TEMP.TXT", std::string(5000, 'o'));  // longer than the new content
  const std::vector<std::u16string> lines = {u"lc 2", u"ci 1 2 3", u"unused"};
  ASSERT_TRUE(Platform::WriteTextFileAtomic(Path("JWC_TEMP.TXT"), lines, 2, false));
  EXPECT_EQ(Get("JWC_TEMP.TXT"), "lc 2\r\nci 1 2 3\r\n");
  // The target is the only entry, so the temporary file was renamed or removed.
  EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});

  ASSERT_TRUE(Platform::WriteTextFileAtomic(Path(u8"円弧.dat"), {u"50", u"2.5"}, 2, true));
  std::u16string text;
  TextEncoding enc;
  ASSERT_TRUE(Platform::ReadTextFile(Path(u8"円弧.dat"), text, enc));
  EXPECT_EQ(enc, TextEncoding::Utf8Bom);
  EXPECT_EQ(text, u"50\r\n2.5\r\n");
}

// A new file gets 0666 less the umask 022, which is 0644. The existing file has 0640, a mode the
// umask alone would not give, so keeping it must be a step of the write.
TEST_F(PlatformFiles, WriteGivesNewFilesTheUmaskModeAndKeepsAnExistingMode) {
  const mode_t mask = umask(022);
  ASSERT_TRUE(Platform::WriteTextFileAtomic(Path("new.txt"), {u"a"}, 1, false));
  Put("old.txt", "x");
  chmod((dir_ / "old.txt").c_str(), 0640);
  ASSERT_TRUE(Platform::WriteTextFileAtomic(Path("old.txt"), {u"a"}, 1, false));
  // The umask belongs to the whole process, so the old one is put back for the tests that follow.
  umask(mask);

  struct stat st {};
  ASSERT_EQ(stat((dir_ / "new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  ASSERT_EQ(stat((dir_ / "old.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(PlatformFiles, WriteThroughSymbolicLinkKeepsTheLink) {
  Put("real.txt", "old");
  // The link holds a relative name, which counts from the folder of the link and not from the
  // current folder of the process.
  fs::create_symlink("real.txt", dir_ / "link.txt");
  ASSERT_TRUE(Platform::WriteTextFileAtomic(Path("link.txt"), {u"new"}, 1, false));
  // A rename onto the link's own name would put a plain file in place of the link, so the write
  // has to find the real target first.
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(Get("real.txt"), "new\r\n");
}

struct WriteFailureCase {
  const char* name;
  const char* target;  // relative to the test folder
  // None means that the path itself causes the failure, without a fault being set.
  WriteFault fault;
};

// Whatever fails, the result is false, the old target is byte for byte what it was (or
// still absent) and no temporary file is left behind.
TEST_F(PlatformFiles, FailedWriteReportsFalseAndLeavesTargetUntouched) {
  const std::vector<WriteFailureCase> cases = {
      {"folder missing", "no/such/folder/t.txt", WriteFault::None},
      {"target is a folder", "folder", WriteFault::None},
      {"temporary file cannot be created", "t.txt", WriteFault::OpenFails},
      {"write fails halfway", "t.txt", WriteFault::WriteFailsHalfway},
      {"content cannot be forced to disk", "t.txt", WriteFault::FlushFails},
      {"rename fails", "t.txt", WriteFault::RenameFails},
  };
  // Each line has 18 characters and gets CR and LF, so a full write is 1000 times 20 bytes.
  const std::vector<std::u16string> lines(1000, u"ci 100.5 200.25 30");
  const std::string old = "\xEF\xBB\xBFold content\r\n";
  for (const auto& c : cases) {
    for (bool present : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (present ? ", target present" : ", target absent"));
      // Each round starts from the same state, whatever the round before left; creating a folder
      // that is already there does no harm.
      fs::remove_all(dir_ / "t.txt");
      fs::create_directory(dir_ / "folder");
      if (present) Put("t.txt", old);
      // Taken after the set-up, so any name added or lost by the failed write shows as a
      // difference.
      const auto before = Entries();
      {
        ScopedWriteFault fault(c.fault);
        EXPECT_FALSE(Platform::WriteTextFileAtomic(Path(c.target), lines, 1000, false));
      }
      EXPECT_EQ(Entries(), before);
      // A temporary file for a target that is a folder could also have been put inside it, so that
      // place is checked too.
      EXPECT_TRUE(Entries("folder").empty());
      if (present) {
        EXPECT_EQ(Get("t.txt"), old);
      } else {
        EXPECT_FALSE(fs::exists(dir_ / "t.txt"));
      }
    }
  }
  // The hook is off again: the same write succeeds.
  EXPECT_TRUE(Platform::WriteTextFileAtomic(Path("t.txt"), lines, 1000, false));
  EXPECT_EQ(Get("t.txt").size(), 1000u * 20);
}

struct LockedReplaceCase {
  const char* name;
  WriteFault fault;
  // How many renames the fault hits before they work again; a write that succeeds must have tried
  // at least once more than this.
  int times;
  bool written;
};

// A target another program holds open for a moment is replaced once it lets go; a real
// error of the rename is final even when trying again would have worked.
TEST_F(PlatformFiles, ReplaceWaitsForAFileHeldOpenForAMoment) {
  const std::vector<LockedReplaceCase> cases = {
      {"held once", WriteFault::RenameLocked, 1, true},
      {"held ten times", WriteFault::RenameLocked, 10, true},
      {"failed once", WriteFault::RenameFails, 1, false},
  };
  const std::string old = "old\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put("JWC_TEMP.TXT", old);
    {
      ScopedWriteFault fault(c.fault, c.times);
      EXPECT_EQ(Platform::WriteTextFileAtomic(Path("JWC_TEMP.TXT"), {u"lc 2", u"円弧"}, 2, true),
                c.written);
    }
    EXPECT_EQ(Get("JWC_TEMP.TXT"),
              c.written ? "\xEF\xBB\xBFlc 2\r\n\xE5\x86\x86\xE5\xBC\xA7\r\n" : old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"JWC_TEMP.TXT"});
  }
}

// Held for good: the write gives up after about two seconds, as any failed write does.
TEST_F(PlatformFiles, ReplaceGivesUpOnAFileHeldForGood) {
  Put("t572.dat", "50\r\n");
  // The counter keeps adding up over the whole run, so only the difference belongs to this write.
  const unsigned long before = Platform::Testing::PausedMilliseconds();
  {
    // Without a count the fault applies to every rename in this scope, so the write can end only
    // by giving up.
    ScopedWriteFault fault(WriteFault::RenameLocked);
    EXPECT_FALSE(Platform::WriteTextFileAtomic(Path("t572.dat"), {u"60"}, 1, true));
  }
  const unsigned long paused = Platform::Testing::PausedMilliseconds() - before;
  EXPECT_GE(paused, 2000u);
  EXPECT_LE(paused, 2100u);  // one more try after two seconds, not a wait without end
  EXPECT_EQ(Get("t572.dat"), "50\r\n");
  EXPECT_EQ(Entries(), std::vector<std::string>{"t572.dat"});
}

// A file that cannot be removed stays: RemoveFile says so, and a failed write reports its
// failure even though its temporary file is left behind.
TEST_F(PlatformFiles, RemoveFailureIsReported) {
  Put("t.txt", "old");
  {
    // The count of 1 is used up by the first removal, so the second one, still inside the scope,
    // succeeds.
    ScopedWriteFault fault(WriteFault::RemoveFails, 1);
    EXPECT_FALSE(Platform::RemoveFile(Path("t.txt")));
    EXPECT_TRUE(fs::exists(dir_ / "t.txt"));
    EXPECT_TRUE(Platform::RemoveFile(Path("t.txt")));
  }
  Put("t.txt", "old");
  {
    ScopedWriteFault write(WriteFault::WriteFailsHalfway);
    // Both faults are active together: the write fails first, and then the removal of its
    // temporary file fails as well.
    ScopedWriteFault remove(WriteFault::RemoveFails);
    EXPECT_FALSE(Platform::WriteTextFileAtomic(Path("t.txt"), {u"new"}, 1, false));
  }
  EXPECT_EQ(Get("t.txt"), "old");
  // The old target and the temporary file that could not be removed.
  EXPECT_EQ(Entries().size(), 2u);
}

TEST_F(PlatformFiles, WriteIntoReadOnlyFolderFails) {
  fs::create_directory(dir_ / "ro");
  Put("ro/t.txt", "old");
  // Files in the folder can still be listed and opened, but no name can be added, so the write has
  // no place for its temporary file beside the target.
  fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  if (access((dir_ / "ro").c_str(), W_OK) == 0) {
    // Rights are restored before skipping, because TearDown restores only the folder above and
    // could not empty this one.
    fs::permissions(dir_ / "ro", fs::perms::owner_all);
    GTEST_SKIP() << "running with privileges that ignore folder permissions (root)";
  }
  EXPECT_FALSE(Platform::WriteTextFileAtomic(Path("ro/t.txt"), {u"new"}, 1, false));
  fs::permissions(dir_ / "ro", fs::perms::owner_all);
  EXPECT_EQ(Get("ro/t.txt"), "old");
  EXPECT_EQ(Entries("ro"), std::vector<std::string>{"t.txt"});
}

// The folder is writable here, and a rename needs rights on the folder alone, so it would replace
// the read-only file without complaint. The write must therefore check the target itself and
// refuse.
TEST_F(PlatformFiles, WriteOverReadOnlyFileFails) {
  Put("t.txt", "old");
  fs::permissions(dir_ / "t.txt", fs::perms::owner_read);
  if (access((dir_ / "t.txt").c_str(), W_OK) == 0)
    GTEST_SKIP() << "running with privileges that ignore file permissions (root)";
  EXPECT_FALSE(Platform::WriteTextFileAtomic(Path("t.txt"), {u"new"}, 1, false));
  EXPECT_EQ(Get("t.txt"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"t.txt"});
}

TEST(PlatformProcess, ExecutablePathNamesThisTestProgram) {
  const std::u16string exe = Platform::ExecutablePath();
  ASSERT_FALSE(exe.empty());
  EXPECT_TRUE(fs::path(exe).is_absolute());
  EXPECT_TRUE(Platform::FileExists(exe));
  // Tied to the name the test program is built under; renaming that program means changing this
  // line.
  EXPECT_EQ(fs::path(exe).filename(), "myfunc_test");
}

}  // namespace
