// A folder of a test's own under the system's temporary folder, made with a
// name that no other run on the machine has (as mktemp makes one) and
// removed with all it holds when the object goes. On every system.
#pragma once

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

class scratch_folder {
public:
    // `label` says whose folder it is, for a person who finds one left
    // behind by a test that was killed.
    explicit scratch_folder(const std::string& label = "test") {
        static const char LETTERS[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        static std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<int> letter(0, sizeof LETTERS - 2);
        const std::filesystem::path parent = std::filesystem::temp_directory_path();
        for (int tries = 0; tries < NAME_TRIES; ++tries) {
            std::string name = "kelda-" + label + "-";
            for (int k = 0; k < NAME_LETTERS; ++k)
                name += LETTERS[letter(random)];
            // The folder is ours only if this call made it.
            if (std::filesystem::create_directory(parent / name)) {
                folder = parent / name;
                return;
            }
        }
        throw std::runtime_error("no scratch folder could be made in " + parent.string());
    }

    // A test may have taken the owner's rights away, which would keep the
    // folder's entries from being removed.
    ~scratch_folder() {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    const std::filesystem::path& path() const { return folder; }

private:
    static const int NAME_LETTERS = 8;
    static const int NAME_TRIES = 100;
    std::filesystem::path folder;
};

// The current folder is `folder` while the object lives; then it is the one
// the object found, again.
class inside_folder {
public:
    explicit inside_folder(const std::filesystem::path& folder) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~inside_folder() {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
    }

    inside_folder(const inside_folder&) = delete;
    inside_folder& operator=(const inside_folder&) = delete;

private:
    std::filesystem::path previous;
};
