// A temporary folder of files written by a test, removed with it: the notes, archives and folders
// that the NF-e library's and the command's tests hand over by name.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace cfop::nfe::testing {

class TempFolder
{
public:
    // A new folder under the system's temporary folder, its name starting with `prefix`.
    explicit TempFolder(const std::string& prefix)
        : dir_(std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(dir_);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Writes a file under the folder (its own folders too) and returns its path as an operand
    // names it.
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path path = dir_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.generic_string();
    }

    std::string Dir() const { return dir_.generic_string(); }
    const std::filesystem::path& Path() const { return dir_; }

private:
    std::filesystem::path dir_;
};

} // namespace cfop::nfe::testing
