// Runs the built trimora program as a user would, capturing its exit status and what it
// printed, optionally feeding standard input, or interrupting it.
#ifndef TRIMORA_TESTS_TOOL_RUNNER_H
#define TRIMORA_TESTS_TOOL_RUNNER_H

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

struct ToolRun {
    int status = -1;    // exit status, or 128 + signal
    std::string output; // standard output and standard error together
};

// `interruptAfter` > 0: send `signalNumber` that long after the start. `interruptWhen`:
// send it as soon as that condition holds (polled while the program runs), for example
// once the program has begun writing; never when the program ends first. `thenSignal`:
// a second, different signal sent right after the first (the same one twice could merge
// into one while pending).
inline ToolRun RunTool(const std::vector<std::string> &arguments, const std::string &input = "",
                       std::chrono::milliseconds interruptAfter = std::chrono::milliseconds(0),
                       int signalNumber = SIGINT, const std::function<bool()> &interruptWhen = {},
                       int thenSignal = 0) {
    ToolRun run;
    int inPipe[2], outPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0)
        return run;
    pid_t child = fork();
    if (child == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(outPipe[1], 2);
        close(inPipe[1]);
        close(outPipe[0]);
        std::vector<char *> argv;
        std::string program = TRIMORA_CLI;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (auto &a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(inPipe[0]);
    close(outPipe[1]);
    if (!input.empty() && write(inPipe[1], input.data(), input.size()) < 0)
        perror("write");
    close(inPipe[1]);
    std::thread interrupter;
    std::atomic<bool> ended{false};
    if (interruptWhen)
        interrupter = std::thread([child, signalNumber, thenSignal, &interruptWhen, &ended] {
            while (!ended.load()) {
                if (interruptWhen()) {
                    kill(child, signalNumber);
                    if (thenSignal != 0)
                        kill(child, thenSignal);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    else if (interruptAfter.count() > 0)
        interrupter = std::thread([child, interruptAfter, signalNumber] {
            std::this_thread::sleep_for(interruptAfter);
            kill(child, signalNumber);
        });
    char buffer[4096];
    ssize_t n;
    while ((n = read(outPipe[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<size_t>(n));
    close(outPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ended = true;
    if (interrupter.joinable())
        interrupter.join();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace testsupport

#endif
