// The names of one folder that a check reads: its subfolders, and its files named as notes or
// archives, each with what it is. On Linux listed with the system's own calls, so that a file's
// type comes from the listing itself rather than from a status asked for every name (with one
// thread walking for many readers, that question set the pace of the whole check).
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace cfop::nfe::detail {

struct Listed
{
    std::filesystem::path::string_type name; // the file name alone, as the system gives it
#ifdef _WIN32
    std::string key;
#endif
    bool folder = false;
    bool notRegular = false; // a file to read that is no regular file

    // Its bytes: the name order, and the name as shown.
    const std::string& Key() const
    {
#ifdef _WIN32
        return key;
#else
        return name;
#endif
    }
};

// Appends the folder's entries to `listed`, unsorted: folders (and what cannot even be asked what
// it is, whose own listing then says why), and the files IsReadName accepts. A link to a folder
// is left out, as a folder walk has never followed one; a link that leads nowhere is listed as a
// file, so that opening it says why it cannot be read. An error means the folder could not be
// listed, whatever was appended.
std::error_code ListFolder(const std::filesystem::path::string_type& path,
                           std::vector<Listed>& listed);

// A name in a folder, as bytes to sort and to show: on Linux its own bytes, whatever they are; on
// Windows its UTF-16 in UTF-8, a lone surrogate written as U+FFFD (it cannot be shown as bytes).
std::string BytesOf(const std::filesystem::path::string_type& name);

} // namespace cfop::nfe::detail
