// The desktop's own services as the backend uses them: opening a link, file or folder with the
// user's default application, and showing a file in the file manager. Both only start something
// outside the application; they answer later, so the window never waits for another program.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace tessel::shell {

class Desktop {
public:
    virtual ~Desktop() = default;

    // The outcome of an open: nothing, or why the opener could not hand the target on (a text
    // that includes what the opener said on its error output).
    using Opened = std::function<void(std::expected<void, std::string>)>;

    // Opens `target` (a web or mail link, a file or a folder) with the user's default application.
    // Returns at once; `done` is called exactly once, from any thread, when the opener has handed
    // the target on or failed.
    virtual void open(std::string target, Opened done) = 0;

    // Asks the file manager to show `file` selected. Returns at once; `done` is called exactly
    // once, from any thread: true when a file manager has the request (also when it is slow to
    // confirm it), false when none is running.
    virtual void reveal(std::filesystem::path file, std::function<void(bool shown)> done) = 0;
};

}
