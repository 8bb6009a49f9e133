#pragma once
// A fresh folder per test, removed with everything in it afterwards.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir() {
        const auto base = std::filesystem::temp_directory_path();
        std::random_device random;
        for (;;) {
            const auto path = base / ("quorvel-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(path)) {
                m_path = path.generic_string();
                return;
            }
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    [[nodiscard]] std::string path(const std::string& name) const { return m_path + "/" + name; }
    [[nodiscard]] const std::string& root() const { return m_path; }

    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    /// Names in the folder, to see that no temporary file is left behind.
    [[nodiscard]] std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(m_path)) {
            // UTF-8 on every system, whatever Windows' ANSI code page holds.
            const std::u8string name = e.path().filename().u8string();
            out.emplace_back(name.begin(), name.end());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string m_path;
};
