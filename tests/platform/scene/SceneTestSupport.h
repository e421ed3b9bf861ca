/*
 * Construction makes a randomly named tree under the system temp directory, the write helpers fill
 * it by relative path, and destruction deletes it whole.
 */
#pragma once
// A scratch scenes directory for loader tests: build.json, scene files and templates written by
// the test, removed afterwards.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace pw::test {

class SceneDir {
public:
    SceneDir() {
        std::random_device rd;
        base_ = std::filesystem::temp_directory_path() / ("pw-scene-test-" + std::to_string(rd()));
        root_ = base_ / "scenes";
        std::filesystem::create_directories(root_ / "templates");
    }
    ~SceneDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, which would otherwise
        // terminate the program from a destructor.
        std::filesystem::remove_all(base_, ec);
    }
    // A copy would delete the same tree a second time, under the surviving object.
    SceneDir(const SceneDir&) = delete;
    SceneDir& operator=(const SceneDir&) = delete;

    [[nodiscard]] const std::filesystem::path& root() const { return root_; }

    // Replaces an existing file, so a test can rewrite a scene between loads.
    void write(std::string_view relative, std::string_view text) const {
        std::ofstream out(root_ / std::string(relative), std::ios::binary | std::ios::trunc);
        out << text;
    }
    void scene(std::string_view name, std::string_view text) const { write(std::string(name) + ".json", text); }
    // "Sporty" becomes scenes/templates/Sporty.json; the constructor already made that folder,
    // since ofstream creates none.
    void templ(std::string_view name, std::string_view text) const { write("templates/" + std::string(name) + ".json", text); }

private:
    std::filesystem::path base_;
    std::filesystem::path root_;
};

} // namespace pw::test
