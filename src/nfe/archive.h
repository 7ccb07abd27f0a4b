// The archives of a check (zip, tar, tar.gz), read in memory with libarchive, never extracted:
// the notes and the archives inside them, entry by entry in name order, each handed to the caller
// with its name as shown ("month.zip!/2026-12/nota.xml"). Private to the source of inputs.
#pragma once

#include "lumetra/nfe/reader.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace cfop::nfe::detail {

// Only the formats and the filter libarchive is built with for Windows too, so that both systems
// read the same files: zip (stored, deflate, zip64), tar, and either compressed with gzip.
inline constexpr std::size_t kMaxArchiveEntries = 1000000;
// An archive inside an archive (level 1 is the file given or found in a folder).
inline constexpr int kMaxArchiveDepth = 3;
// An archive inside an archive is held whole in memory while its entries are read.
inline constexpr std::size_t kMaxInnerArchiveBytes = 64 * 1024 * 1024;
// Entries that come later in name order than in the archive are held until their turn, up to
// this many bytes together; past it, they are read again in one more pass over the archive.
inline constexpr std::size_t kMaxHeldBytes = 16 * 1024 * 1024;

// What the reading of an archive hands over: the bytes of an entry to read as a file of notes,
// valid for the call only, or an entry (or the archive itself) that could not be read.
struct ArchiveVisitor
{
    std::function<void(const std::string& name, std::string_view bytes)> file;
    std::function<void(const std::string& name, ReadFailure kind, std::string error)> failed;
};

// Whether a file's first bytes are those of an archive this reads.
bool IsArchive(std::string_view bytes);

// Whether a name is an archive's: .zip, .tar, .tgz or .tar.gz, whatever their case.
bool IsArchiveName(std::string_view name);

// Whether a name found in a folder or an archive is one of the files read: .xml and the
// archives' names (.zip, .tar, .tgz, .tar.gz), whatever their case.
bool IsReadName(std::string_view name);

// `name` as shown: valid UTF-8 as it is, but every byte that is not part of valid UTF-8, and every
// control character, written \xHH, so that a name always stays on its line of text.
std::string ShownName(std::string_view name);

// An archive given or found in a folder (level 1), read from its file.
void ReadArchive(const std::string& name, const std::filesystem::path& path,
                 const ArchiveVisitor& visit);

// The same for an archive's bytes in memory (the fuzzer's way in).
void ReadArchive(const std::string& name, std::string_view bytes, const ArchiveVisitor& visit);

} // namespace cfop::nfe::detail
