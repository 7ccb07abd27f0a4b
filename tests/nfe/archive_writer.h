// Archives for tests and fuzz seeds, written in memory with libarchive's writer: zip with stored or
// deflated entries (zip64 and encryption on request), tar and tar.gz.
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace cfop::nfe::testing {

enum class ArchiveFormat
{
    // Only this kind is stored; zip64 entries are deflated like those of zipDeflated.
    zipStored,
    zipDeflated,
    zip64,
    tar,
    tarGz,
};

struct ArchiveEntry
{
    // A name ending in '/' makes the entry a folder.
    std::string name;
    std::string bytes;
};

// Returns the bytes of the whole archive, with the entries in the order given, so a caller can put
// them out of name order. The passphrase applies to the zip formats and is ignored for tar. A
// libarchive failure is thrown as std::runtime_error with the library's message.
inline std::string WriteArchive(ArchiveFormat format, const std::vector<ArchiveEntry>& entries,
                                const char* passphrase = nullptr)
{
    std::string out;
    archive* a = archive_write_new();
    const auto check = [a](int r) {
        // libarchive's codes fall as they get worse, so a warning passes and only the failures
        // below it throw.
        if (r < ARCHIVE_WARN)
            throw std::runtime_error(archive_error_string(a));
    };
    if (format == ArchiveFormat::tar || format == ArchiveFormat::tarGz) {
        check(archive_write_set_format_ustar(a));
        if (format == ArchiveFormat::tarGz)
            check(archive_write_add_filter_gzip(a));
    } else {
        check(archive_write_set_format_zip(a));
        check(archive_write_set_options(a, format == ArchiveFormat::zipStored
                                               ? "zip:compression=store"
                                               : "zip:compression=deflate"));
        if (format == ArchiveFormat::zip64)
            check(archive_write_set_options(a, "zip:zip64"));
        if (passphrase) {
            check(archive_write_set_options(a, "zip:encryption=zipcrypt"));
            check(archive_write_set_passphrase(a, passphrase));
        }
    }
    // Written as they come, with no padding to tar's blocks beyond what the format needs.
    archive_write_set_bytes_in_last_block(a, 1);
    // libarchive hands its output to this callback block by block, with &out as the data pointer,
    // so out must live until the close below.
    check(archive_write_open2(
        a, &out, nullptr,
        [](archive*, void* data, const void* buffer, size_t size) -> la_ssize_t {
            static_cast<std::string*>(data)->append(static_cast<const char*>(buffer), size);
            // Returning the full size reports the block as wholly consumed.
            return static_cast<la_ssize_t>(size);
        },
        nullptr, nullptr));
    archive_entry* entry = archive_entry_new();
    for (const ArchiveEntry& e : entries) {
        // One entry object serves the whole loop; clearing it keeps fields of the previous entry
        // out of this header.
        archive_entry_clear(entry);
        archive_entry_set_pathname(entry, e.name.c_str());
        const bool folder = !e.name.empty() && e.name.back() == '/';
        archive_entry_set_filetype(entry, folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry, folder ? 0755 : 0644);
        // The size goes in before the header is written, since tar stores it ahead of the data.
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.bytes.size()));
        archive_entry_set_mtime(entry, 1790000000, 0);
        check(archive_write_header(a, entry));
        // Folders and empty files consist of a header alone. A count short of the entry's size is
        // a failure, as is a negative result.
        if (!e.bytes.empty() && archive_write_data(a, e.bytes.data(), e.bytes.size()) !=
                                    static_cast<la_ssize_t>(e.bytes.size()))
            throw std::runtime_error(archive_error_string(a));
    }
    archive_entry_free(entry);
    // Closing writes what ends the archive, such as the zip's central directory, so out is
    // complete only after it.
    check(archive_write_close(a));
    archive_write_free(a);
    return out;
}

} // namespace cfop::nfe::testing
