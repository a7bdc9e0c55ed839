// The steps of reading, writing and removing files that differ between systems, one
// function each, implemented in platform_posix.cpp and platform_windows.cpp. The reading of
// a whole file and the replace, built on them, are in platform_common.cpp. Used by the
// platform layer alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform::sys {

#ifdef _WIN32
using Path = std::u16string;  // "\\?\" form where a path is long
using File = void*;           // HANDLE
#else
using Path = std::string;  // UTF-8
using File = int;          // file descriptor
#endif

enum class Result {
  Ok,
  Exists,  // the name is taken (creating a new file)
  Busy,    // another program holds the file open for a moment (replacing)
  Failed,
};

// Opens path for reading, so that others may read but not write it meanwhile; false when
// there is nothing to read there (no file, a folder). size: the file's size where the
// system knows it, else 0.
bool OpenRead(const std::u16string& path, File& file, size_t& size);
// Reads up to n bytes into data; got is 0 at the end of the file. False on an error.
bool Read(File file, char* data, size_t n, size_t& got);

// The file a write to a path replaces, as the system names it.
struct Target {
  Path path;
  bool exists = false;
  unsigned mode = 0;  // permission bits of an existing target, where the system has them
};

// False when path names nothing a write may replace: a folder, a device, a file we may not
// write (a rename would bypass its protection).
bool FindTarget(const std::u16string& path, Target& target);
// False when path names nothing RemoveFile may remove (a folder).
bool FindRemovable(const std::u16string& path, Path& out);

unsigned long ProcessId();

// Creates path, which must not exist yet, for writing; an existing target's permissions
// carry over.
Result CreateNew(const Path& path, const Target& target, File& file);
bool Write(File file, const char* data, size_t n);  // all of it, or false
bool Flush(File file);                              // the data on disk
bool Close(File file);
// Renames from over to, replacing it.
Result Replace(const Path& from, const Path& to);
bool Remove(const Path& path);
// Makes a replace in the target's folder durable, where the system needs a separate step.
void SyncFolderOf(const Path& path);

void Pause(unsigned milliseconds);

// A file of this process alone, in the system's folder for temporary files, that the system
// removes when it is closed or the process ends; false when none can be made.
bool OpenScratch(File& file);
// Writes all n bytes at offset at, or false.
bool WriteAt(File file, std::uint64_t at, const char* data, size_t n);
// Reads all n bytes at offset at, or false; safe from several threads at once.
bool ReadAt(File file, std::uint64_t at, char* data, size_t n);

}  // namespace Platform::sys
