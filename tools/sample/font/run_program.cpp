/*
 * Starts a child process with one of its output streams tied to a pipe, drains that pipe until end
 * of file, then reaps the child and judges its exit status. The order matters: waiting before
 * draining could deadlock once a talkative child fills the pipe.
 */
#include "run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

std::string RunProgram(const std::vector<std::string>& args, ProgramOutput kept) {
    if (args.empty()) throw std::invalid_argument("run program: no program");
    const std::string& name = args[0];
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error(name + ": no pipe: " + std::strerror(errno));
    const int keptFd = kept == ProgramOutput::Standard ? STDOUT_FILENO : STDERR_FILENO;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], keptFd);
    if (kept == ProgramOutput::Errors) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // These run in the child in the order added, so the duplicate on keptFd exists before the
    // pipe's own descriptors close.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this write end open, read would never report end of file.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        throw std::runtime_error("cannot start \"" + name + "\": " + std::strerror(spawned));
    }
    std::string out;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The raw wait status is printed, so on Linux exit code 1 shows as 256.
        throw std::runtime_error("\"" + name + "\" failed (status " + std::to_string(status) + ")");
    }
    return out;
}
