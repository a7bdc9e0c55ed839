// The archive's classes, as the reader and the writer of .jww files name them (internal).
#pragma once

#include <string_view>

namespace JwwFile::detail {

enum ClassId : int { kSen, kEnko, kTen, kMoji, kSolid, kBlock, kSunpou, kList, kClassCount };
inline constexpr std::string_view kClassNames[kClassCount] = {
    "CDataSen",   "CDataEnko",  "CDataTen",    "CDataMoji",
    "CDataSolid", "CDataBlock", "CDataSunpou", "CDataList"};

}  // namespace JwwFile::detail
