// Work that must meet the file system with a player's rights: root reads
// and searches anything, so the work runs in a child process that, under
// root, is nobody instead.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

namespace file_test {

// The user the child becomes under root.
constexpr uid_t kNobody = 65534;

// What the work answers in the child; nothing when the child could not run
// it. The child ends without undoing anything of the parent's (no
// destructors run there), so the work answers text and the parent checks.
inline std::optional<std::string> AnswerWithPlayerRights(const std::function<std::string()>& work)
{
    int fds[2];
    if (pipe(fds) != 0)
        return std::nullopt;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        close(fds[0]);
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(2);
        const std::string text = work();
        const bool bWritten = write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(bWritten ? 0 : 3);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return text;
}

} // namespace file_test
