// The desktop services on Linux: links, files and folders go to the freedesktop opener
// ("xdg-open"), a file is shown through the file manager's D-Bus interface
// (org.freedesktop.FileManager1) on the session bus, and fonts are listed by fontconfig.
#pragma once

#include <chrono>
#include <string>

#include "shell/shell.h"

namespace tessel::shell {

class LinuxDesktop final : public Desktop {
public:
    struct Options {
        // The opener program; a bare name is looked up on the program search path.
        std::string opener = "xdg-open";
        // How long the file manager may take to confirm a request. One that has not confirmed by
        // then still counts as having it: opening the folder as well would show two windows.
        std::chrono::milliseconds file_manager_timeout { 10000 };
    };

    LinuxDesktop() = default;
    explicit LinuxDesktop(Options options) : m_options(std::move(options)) { }

    // Starts the opener with `target` as its only argument, standard input and output on
    // /dev/null, and reports when it exits: success for status 0, else a text with its status and
    // error output. A thread of its own waits for it.
    void open(std::string target, Opened done) override;

    // Calls ShowItems on a private connection to the session bus from a thread of its own.
    void reveal(std::filesystem::path file, std::function<void(bool shown)> done) override;

    std::vector<std::string> font_families() override;

private:
    Options m_options;
};

}
