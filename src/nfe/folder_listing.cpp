#include "nfe/folder_listing.h"

#include "lumetra/cfop/utf8.h"
#include "nfe/archive.h"

#include <cerrno>
#include <string_view>
#include <utility>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace cfop::nfe::detail {

namespace fs = std::filesystem;

std::string BytesOf(const fs::path::string_type& name)
{
#ifdef _WIN32
    std::string bytes;
    const std::wstring& wide = name;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = utf8::kReplacement;
        utf8::Append(bytes, c);
    }
    return bytes;
#else
    return name;
#endif
}

#ifndef _WIN32

// readdir's own type for each name: a status is asked only of links (for their target) and of
// names on file systems that do not tell the type, relative to the folder already open.
std::error_code ListFolder(const std::string& path, std::vector<Listed>& listed)
{
    DIR* const folder = opendir(path.c_str());
    if (!folder)
        return {errno, std::generic_category()};
    const int descriptor = dirfd(folder);
    std::error_code error;
    for (;;) {
        errno = 0;
        const dirent* const entry = readdir(folder);
        if (!entry) {
            if (errno != 0)
                error.assign(errno, std::generic_category());
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        unsigned char type = entry->d_type;
        struct stat status
        {
        };
        // What cannot even be asked what it is is walked as a folder: its listing fails in turn
        // and says why, under its name.
        if (type == DT_UNKNOWN)
            type = fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                       ? static_cast<unsigned char>(IFTODT(status.st_mode))
                       : static_cast<unsigned char>(DT_DIR);
        if (type == DT_DIR) {
            listed.push_back({std::string(name), true, false});
            continue;
        }
        if (!IsReadName(name))
            continue;
        // A link that leads nowhere, or to itself, is read and says why it cannot be opened.
        if (type == DT_LNK)
            type = fstatat(descriptor, entry->d_name, &status, 0) == 0
                       ? static_cast<unsigned char>(IFTODT(status.st_mode))
                       : static_cast<unsigned char>(DT_UNKNOWN);
        if (type == DT_DIR)
            continue;
        listed.push_back({std::string(name), false, type != DT_REG && type != DT_UNKNOWN});
    }
    closedir(folder);
    return error;
}

#else

std::error_code ListFolder(const std::wstring& path, std::vector<Listed>& listed)
{
    std::error_code error;
    fs::directory_iterator it(fs::path(path), error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code unknown;
        const fs::file_type type = entry.symlink_status(unknown).type();
        // What cannot even be asked what it is (a path grown too long, say) is walked as a
        // folder: its listing fails in turn and says why, under its name.
        Listed found{entry.path().filename().native(),
                     {},
                     unknown || type == fs::file_type::directory,
                     false};
        found.key = BytesOf(found.name);
        if (!found.folder) {
            if (!IsReadName(found.key))
                continue;
            // A link that leads nowhere, or to itself, is read and says why it cannot be opened.
            std::error_code ignored;
            const fs::file_type target =
                type == fs::file_type::symlink ? entry.status(ignored).type() : type;
            if (target == fs::file_type::directory)
                continue;
            found.notRegular = target != fs::file_type::regular &&
                               target != fs::file_type::not_found &&
                               target != fs::file_type::unknown && target != fs::file_type::none;
        }
        listed.push_back(std::move(found));
    }
    return error;
}

#endif

} // namespace cfop::nfe::detail
